/*
 * Checks results, exceptions and the registry that creates exceptions by type name. An
 * OLVResult_24_8 carries a code and an optional detail text that its copies share by reference
 * count. An exception knows whether it lives on the heap: throwit throws a copy and deletes the
 * instance it was called on only if that one does. An error policy named by a string decides
 * whether the exception is logged first. Creators are registered per name in global state, so each
 * registry test uses its own name and unregisters what it registered.
 */
#include "olv/kernel/Kernel.h"
#include "olv/kernel/OLVException.h"
#include "olv/kernel/OLVResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace OLV {
namespace {

TEST(Result, TextsAndSharedDetail) {
    const OLVResult_24_8 failed(5, "boom");
    // The first argument of toString adds the code and the second the detail text. Without a text
    // to show, the code alone is given, as the next two checks do with 5 and 7.
    EXPECT_EQ(failed.toString(0, 1), "boom");
    EXPECT_EQ(failed.toString(1, 1), "[code 5] boom");
    EXPECT_EQ(failed.toString(0, 0), "OLV result code 5");
    EXPECT_EQ(OLVResult_24_8(7).toString(0, 1), "OLV result code 7");
    EXPECT_TRUE(OLVResult_24_8().succeeded());

    OLVResult_24_8 copy = failed;
    EXPECT_EQ(copy.detail(), failed.detail());
    EXPECT_EQ(failed.detail()->references.load(), 2);
    // Only this copy's share of the detail goes, taking the count from 2 to 1. The code is stored
    // in the result itself and stays.
    copy.releaseDataReference();
    EXPECT_EQ(copy.code(), 5);
    EXPECT_FALSE(copy.hasDetail());
    EXPECT_EQ(failed.detail()->references.load(), 1);
    copy = failed;
    const OLVResult_24_8& same = copy;
    // Assigning a result to itself must not release the detail before it is taken again, or the
    // text would be lost.
    copy = same;
    EXPECT_EQ(copy.toString(0, 1), "boom");
}

// Counts its live instances, so a test sees which ones throwit deleted.
class CountedException : public OLVUserException_24 {
public:
    static inline int alive = 0;
    explicit CountedException(bool heap) : OLVUserException_24(heap) { ++alive; }
    // Copies count too, because throwit throws a copy and the tests must see both it and the
    // instance it came from.
    CountedException(const CountedException& other) : OLVUserException_24(other) { ++alive; }
    ~CountedException() override { --alive; }
    [[noreturn]] void throwit(const std::string& policy) override { throwCopy(this, policy); }
};

TEST(Exception, ThrowitDeletesHeapInstancesOnly) {
    auto* heap = new CountedException(true);
    heap->setText("from the heap");
    try {
        // The instance is deleted while the copy is thrown, so heap must not be used after this
        // call.
        heap->throwit("OLVException");
    } catch (const CountedException& e) {
        EXPECT_EQ(e.what(), "from the heap");
        EXPECT_TRUE(e.isThrown());
        EXPECT_FALSE(e.isHeap());
        EXPECT_EQ(CountedException::alive, 1); // only the exception object itself
    }
    EXPECT_EQ(CountedException::alive, 0);

    CountedException local(false);
    local.setText("from the stack");
    EXPECT_THROW(local.throwit("OLVException"), CountedException);
    EXPECT_TRUE(local.isThrown());
    EXPECT_EQ(local.what(), "from the stack");
    // The thrown copy is gone once EXPECT_THROW has caught it, which leaves only local, still
    // usable and marked as thrown.
    EXPECT_EQ(CountedException::alive, 1);
}

TEST(Exception, ACaughtExceptionCanBeRaisedAgain) {
    try {
        try {
            (new CountedException(true))->throwit("OLVException");
        } catch (CountedException& e) {
            // Here e is the exception object owned by the C++ runtime. It is marked as not on the
            // heap, so throwit copies it without deleting it; a delete here would free memory that
            // did not come from new.
            e.throwit("OLVException");
        }
    } catch (const CountedException&) {
    }
    EXPECT_EQ(CountedException::alive, 0);
}

// Makes copyData callable from the test.
class ExposedSystemException : public OLVSystemException_24 {
public:
    using OLVSystemException_24::copyData;
};

TEST(Exception, CloneAndCopyDataCarryTextAndCode) {
    const OLVSystemException_24 original(42, "system trouble", false);
    // A clone is on the heap even if its original is not, and belongs to the caller.
    std::unique_ptr<OLVException_24> clone(original.clone());
    auto* system = dynamic_cast<OLVSystemException_24*>(clone.get());
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isHeap());
    EXPECT_EQ(system->getCode(), 42);
    EXPECT_EQ(system->what(), "system trouble");

    ExposedSystemException target;
    target.copyData(original);
    EXPECT_EQ(target.getCode(), 42);
    EXPECT_EQ(target.what(), "system trouble");

    EXPECT_EQ(original.getTypeCode().name(), "OLV.OLVSystemException");
    EXPECT_EQ(OLVUserException_24().getTypeCode().name(), "OLV.OLVUserException");
    EXPECT_EQ(original.getTypeCode(), OLVSystemException_24().getTypeCode());
}

// An unknown policy is reported through the returned code, but it does not stop throwit from
// throwing.
TEST(Exception, ErrorPoliciesAndLog) {
    struct Case {
        const char* policy;
        std::int32_t code;
        bool logs;
    };
    const Case cases[] = {{"OLVException", 0, false},
                          {"OLVLog", 0, true},
                          {"Abort", OLV_UNKNOWN_ERROR_POLICY, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        KernelLog::clear();
        OLVUserException_24 e;
        e.setText("careful");
        const OLVResult_24_8 r = e.applyErrorPolicy(c.policy);
        EXPECT_EQ(r.code(), c.code);
        // Counted before throwit runs, so only the line written by applyErrorPolicy is in the log.
        EXPECT_EQ(KernelLog::lines().size(), c.logs ? 1u : 0u);
        EXPECT_THROW(e.throwit(c.policy), OLVUserException_24);
    }
    EXPECT_NE(OLVUserException_24().applyErrorPolicy("Abort").toString(0, 1).find("\"Abort\""),
              std::string::npos);

    KernelLog::clear();
    OLVSystemException_24 e(3, "logged", false);
    EXPECT_TRUE(e.log(false, 2).succeeded());
    // The bracket repeats the two arguments of log: false appears as w=0 and 2 as l=2.
    EXPECT_EQ(KernelLog::lines(),
              std::vector<std::string>{"OLV.OLVSystemException: logged [w=0 l=2]"});
}

// A creator must make a heap instance marked as such, because the caller of create owns and
// deletes it.
OLVException_24* makeUser() {
    return new OLVUserException_24(true);
}
OLVException_24* makeSystem() {
    return new OLVSystemException_24(true);
}

bool createsSystem(const std::string& name) {
    std::unique_ptr<OLVException_24> made(OLVException_24::create(name));
    // The cast of a null pointer is null, so a name without a creator also gives false.
    return dynamic_cast<OLVSystemException_24*>(made.get()) != nullptr;
}

// Equal registrations are counted. Of three, two are taken back and the name still creates; the
// third unregistration removes it, and create then returns null.
TEST(ExceptionCreators, RepeatedRegistrationLastsUntilLastUnregistration) {
    const std::string name = "OLV.Test.RepeatedException";
    // Drops events recorded by earlier tests, so that exactly the three registrations and three
    // unregistrations below are found.
    KernelRecords::reset();
    for (int i = 0; i < 3; ++i)
        OLVException_24::registerCreator(name, makeUser);
    std::unique_ptr<OLVException_24> made(OLVException_24::create(name));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isHeap());
    for (int i = 0; i < 2; ++i)
        OLVException_24::unregisterCreator(name, makeUser);
    EXPECT_NE(std::unique_ptr<OLVException_24>(OLVException_24::create(name)), nullptr);
    OLVException_24::unregisterCreator(name, makeUser);
    EXPECT_EQ(OLVException_24::create(name), nullptr);

    const auto events = KernelRecords::creatorEvents();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_TRUE(std::all_of(events.begin(), events.end(), [&](const auto& e) {
        return e.typeName == name && e.creator == makeUser;
    }));
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.registered; }), 3);
}

// The creator registered last wins. Removing it brings back the earlier one instead of leaving the
// name empty.
TEST(ExceptionCreators, DifferentCreatorShadowsUntilUnregistered) {
    const std::string name = "OLV.Test.ShadowedException";
    OLVException_24::registerCreator(name, makeUser);
    OLVException_24::registerCreator(name, makeSystem);
    EXPECT_TRUE(createsSystem(name));
    OLVException_24::unregisterCreator(name, makeSystem);
    EXPECT_FALSE(createsSystem(name));
    // createsSystem also gives false when nothing is created, so this shows that makeUser is back
    // in effect.
    EXPECT_NE(std::unique_ptr<OLVException_24>(OLVException_24::create(name)), nullptr);
    OLVException_24::unregisterCreator(name, makeUser);
    EXPECT_EQ(OLVException_24::create(name), nullptr);
    EXPECT_EQ(OLVException_24::create("OLV.Test.NeverRegistered"), nullptr);
}

} // namespace
} // namespace OLV
