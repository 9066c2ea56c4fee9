/*
 * Checks how smart pointers count references and how narrow turns an interface lookup into a typed
 * pointer, an empty one or an exception. The raw objects start at a count of zero, and the
 * pointers made over them drive it from there. A service that returns a chosen lookup code makes
 * each failure message reachable without a real bridge.
 */
#include "TestService.h"

#include <gtest/gtest.h>

#include <climits>

namespace OLV::Test {
namespace {

// CounterTie does not know this identifier, so narrowing to it hangs on the code getInterface
// returns; iname appears in the message.
struct GeometryLikeInterface : OLVIServiceInterface {
    static constexpr OLVUUID iid{0x83d2beebeda53fa3, 0x95a42e428c872767};
    static constexpr const char* iname = "OLV.EOM.IEOMGeometry";
};

// Answers every identifier but the untyped service with a chosen code.
class CodeService : public CounterTie {
public:
    explicit CodeService(std::int32_t code) : CounterTie(nullptr, false, 0), code_(code) {}
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (id == OLVIServiceInterface::iid)
            return CounterTie::getInterface(id, out);
        // The output pointer is not written, so a caller has to judge by the code.
        return code_;
    }

private:
    const std::int32_t code_;
};

TEST(SmartPointer, CountsReferencesAndReleasesTheLastOne) {
    std::atomic<int> destroyed{0};
    auto* raw = new CounterTie(nullptr, false, 0, &destroyed);
    EXPECT_EQ(raw->referenceCount(), 0);
    {
        OLVSmartPointer<ICounterInterface> first(raw);
        EXPECT_EQ(raw->referenceCount(), 1);
        OLVSmartPointer<ICounterInterface> copy = first;
        EXPECT_EQ(raw->referenceCount(), 2);
        // Moving passes the reference on: copy becomes empty and the count stays at 2.
        OLVSmartPointer<ICounterInterface> moved = std::move(copy);
        EXPECT_TRUE(copy.isNull());
        EXPECT_EQ(raw->referenceCount(), 2);
        // detach gives up the pointer without releasing its reference, and adopt takes it without
        // adding one, so the count does not change.
        ICounterInterface* detached = moved.detach();
        auto adopted = OLVSmartPointer<ICounterInterface>::adopt(detached);
        EXPECT_EQ(raw->referenceCount(), 2);
        EXPECT_EQ(adopted.descriptor().name, "OLV.Test.ICounter");
        // adopted still holds the object, which is destroyed when the block ends.
        first.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

struct NarrowCase {
    std::int32_t rc;
    std::int32_t code;
    const char* ending;
};

TEST(Narrow, FailureCodesAndMessages) {
    const std::string prefix = "Cast from interface OLV.OLVIService to OLV.EOM.IEOMGeometry";
    // The exception code is the return code plus 2010000000 in wrapping 32-bit arithmetic:
    // INT32_MAX gives 4157483647, less 4294967296 is -137483649. The ten-thousands pick the bridge
    // that the message names, and 60000 lies just past the last of them.
    const NarrowCase cases[] = {
        {1, 2010000001, " failed. Object does not implement the desired interface."},
        {2, 2010000002, " failed. The typecode for the interface could not be loaded"},
        {3, 2010000003, " failed. Cannot allocate a version 1 proxy."},
        {4, 2010000004, " failed. Cannot allocate a version 2 proxy."},
        {10007, 2010010007, " failed. Internal CORBA bridge error=10007"},
        {20000, 2010020000, " failed. Internal C++ bridge error=20000"},
        {30001, 2010030001, " failed. Internal Java bridge error=30001"},
        {40002, 2010040002, " failed. Internal .NET bridge error=40002"},
        {59999, 2010059999, " failed. Internal Python bridge error=59999"},
        {60000, 2010060000, " failed (error=60000)"},
        {-5, 2009999995, " failed (error=-5)"},
        {INT32_MAX, -137483649, " failed (error=2147483647)"},
        {INT32_MIN, 2010000000 + INT32_MIN, " failed (error=-2147483648)"},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.rc);
        const OLVIService service(static_cast<ICounterInterface*>(new CodeService(c.rc)));

        // With false the same failure stays silent and leaves the pointer empty; the call below,
        // with true, raises.
        OLVSmartPointer<GeometryLikeInterface> quiet;
        narrow(quiet, service, false);
        EXPECT_TRUE(quiet.isNull());

        OLVSmartPointer<GeometryLikeInterface> target;
        try {
            narrow(target, service, true);
            ADD_FAILURE() << "narrowing did not raise";
        } catch (const OLVSystemException_24& e) {
            EXPECT_EQ(e.getCode(), c.code);
            EXPECT_EQ(e.what(), prefix + c.ending);
            EXPECT_TRUE(e.isThrown());
        }
        EXPECT_TRUE(target.isNull());
    }
}

TEST(Narrow, EmptyServiceLeavesTargetEmptyAndRaisesNothing) {
    OLVSmartPointer<GeometryLikeInterface> target;
    EXPECT_NO_THROW(narrow(target, OLVIService(), true));
    EXPECT_TRUE(target.isNull());
}

TEST(Narrow, FoundInterfaceTakesOneReference) {
    auto* raw = new CounterTie(nullptr, false, 7);
    const OLVIService service(static_cast<ICounterInterface*>(raw));
    const auto counter = narrowTo<ICounterInterface>(service);
    EXPECT_EQ(counter->factoryNumber(), 7);
    // One reference belongs to service and one to counter, so the lookup itself leaves none
    // behind.
    EXPECT_EQ(raw->referenceCount(), 2);
}

} // namespace
} // namespace OLV::Test
