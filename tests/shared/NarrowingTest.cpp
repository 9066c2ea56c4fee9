// Narrowing an untyped service to a typed interface, and the failure it raises for each code
// that getInterface may answer.
#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/OLVSmartPointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace shared_test {
namespace {

using namespace OLV;

// A service whose getInterface answers every identifier with one fixed code (and its object
// factory interface when the code is 0), counting its references.
class FixedAnswerService final : public EOM::IEOMObjectFactoryInterface {
public:
    // The code stays fixed for the object's lifetime, so one instance plays exactly one outcome of
    // getInterface.
    explicit FixedAnswerService(std::int32_t code) : code_(code) {}

    void addReference() override { ++references; }
    // Reports the remaining count and deletes nothing at zero, because the tests keep these
    // objects on the stack.
    void releaseReference(std::int32_t& remaining) override { remaining = --references; }
    // Records the identifier whatever the answer, and writes out only for code 0. It takes no
    // reference itself, so what references shows comes from the smart pointers and narrow.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        asked = id;
        if (code_ == 0)
            *out = static_cast<EOM::IEOMObjectFactoryInterface*>(this);
        return code_;
    }
    OLVIService wrapStoredObject(const OLVSmartPointer<EOM::IPersistentObjectInterface>&) override {
        return {};
    }
    std::string getServiceName() override { return "OLV.Test:FixedAnswer"; }
    std::int64_t getInstanceID() override { return 1; }

    // Starts at zero: the stack object itself does not count as a holder.
    std::int32_t references = 0;
    OLVUUID asked;

private:
    const std::int32_t code_;
};

// A getInterface code and the part of the message that follows the common prefix.
struct NarrowingCase {
    std::int32_t rc;
    std::string ending;
};

void PrintTo(const NarrowingCase& c, std::ostream* out) {
    *out << "rc " << c.rc;
}

// Fixed for the whole table, since each case narrows to the geometry interface.
const std::string prefix = "Cast from interface OLV.OLVIService to OLV.EOM.IEOMGeometry";
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// Codes 1 to 4 have texts of their own, and the bridge texts cover 10000 to 59999. The rows at
// 9999, 10000, 19999, 20000, 59999 and 60000 sit on the edges of these ranges. Negative codes get
// the general text, so -10007 is not read as a bridge error.
const NarrowingCase narrowingCases[] = {
    {1, " failed. Object does not implement the desired interface."},
    {2, " failed. The typecode for the interface could not be loaded"},
    {3, " failed. Cannot allocate a version 1 proxy."},
    {4, " failed. Cannot allocate a version 2 proxy."},
    {5, " failed (error=5)"},
    {9999, " failed (error=9999)"},
    {10000, " failed. Internal CORBA bridge error=10000"},
    {10007, " failed. Internal CORBA bridge error=10007"},
    {19999, " failed. Internal CORBA bridge error=19999"},
    {20000, " failed. Internal C++ bridge error=20000"},
    {30001, " failed. Internal Java bridge error=30001"},
    {40002, " failed. Internal .NET bridge error=40002"},
    {59999, " failed. Internal Python bridge error=59999"},
    {60000, " failed (error=60000)"},
    {-5, " failed (error=-5)"},
    {-10007, " failed (error=-10007)"},
    {int32Max, " failed (error=2147483647)"},
    {int32Min, " failed (error=-2147483648)"},
};

// The 32-bit two's-complement sum of the failure code base and rc, computed without wrapping.
std::int32_t expectedCode(std::int32_t rc) {
    // For rc 2147483647 the sum is 4157483647, above the 32-bit range, and becomes -137483649. The
    // lowest rc gives -137483648, which still fits, so no correction is needed at the bottom.
    std::int64_t sum = 2010000000LL + rc;
    if (sum > int32Max)
        sum -= 4294967296LL;
    return static_cast<std::int32_t>(sum);
}

class NarrowingFailureTest : public ::testing::TestWithParam<NarrowingCase> {};

TEST_P(NarrowingFailureTest, RaisesTheSystemExceptionWithTheCodesText) {
    const auto& [rc, ending] = GetParam();
    // Declared before the service and the targets, so it outlives every pointer to it.
    FixedAnswerService answering(rc);
    const OLVIService service(&answering);
    OLVSmartPointer<EOM::IEOMGeometryInterface> target;
    try {
        // The last argument chooses what a failure does: true raises the exception, false leaves
        // the target empty without a word.
        narrow(target, service, true);
        FAIL() << "narrowing with code " << rc << " succeeded";
    } catch (const OLVSystemException_24& e) {
        EXPECT_EQ(e.getCode(), expectedCode(rc));
        // The right side is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(e.what(), prefix + ending);
    }
    EXPECT_TRUE(target.isNull());
    EXPECT_EQ(answering.asked, EOM::IEOMGeometryInterface::iid);

    OLVSmartPointer<EOM::IEOMGeometryInterface> quiet;
    narrow(quiet, service, false);
    EXPECT_TRUE(quiet.isNull());
    // The one reference left is held by service. Neither failed narrowing may leave another
    // behind.
    EXPECT_EQ(answering.references, 1);
}

INSTANTIATE_TEST_SUITE_P(Codes, NarrowingFailureTest, ::testing::ValuesIn(narrowingCases));

TEST(Narrowing, TheCodeWrapsAtTheTopOfTheRange) {
    EXPECT_EQ(narrowFailureCode(1), 2010000001);
    EXPECT_EQ(narrowFailureCode(-5), 2009999995);
    // 137483647 is the gap between 2010000000 and the largest 32-bit value, so this is the last
    // code that fits and the next one wraps to the smallest.
    EXPECT_EQ(narrowFailureCode(137483647), int32Max);
    EXPECT_EQ(narrowFailureCode(137483648), int32Min);
    EXPECT_EQ(narrowFailureCode(int32Max), expectedCode(int32Max));
    EXPECT_EQ(narrowFailureCode(int32Min), 2010000000 + int32Min);
}

// An empty service is not a failure, even when raising is asked for: there is no object to
// question, and the target stays empty.
TEST(Narrowing, AnEmptyServiceLeavesTheTargetEmptyAndRaisesNothing) {
    OLVSmartPointer<EOM::IEOMGeometryInterface> target;
    EXPECT_NO_THROW(narrow(target, OLVIService(), true));
    EXPECT_TRUE(target.isNull());
    EXPECT_TRUE(narrowTo<EOM::IEOMObjectFactoryInterface>(OLVIService()).isNull());
}

TEST(Narrowing, AFoundInterfaceTakesAReference) {
    FixedAnswerService answering(0);
    {
        const OLVIService service(&answering);
        OLVSmartPointer<EOM::IEOMObjectFactoryInterface> target;
        narrow(target, service, true);
        EXPECT_EQ(target.get(), &answering);
        // One reference is held by service and one by target.
        EXPECT_EQ(answering.references, 2);
        EXPECT_EQ(target.descriptor().name, "OLV.EOM.IEOMObjectFactory");
        EXPECT_EQ(answering.asked, EOM::IEOMObjectFactoryInterface::iid);
    }
    // Leaving the block released both pointers, so a reference taken but not given back would show
    // here.
    EXPECT_EQ(answering.references, 0);
}

} // namespace
} // namespace shared_test
