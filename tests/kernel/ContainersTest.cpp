/*
 * Checks how the kernel's value containers share, copy and release their storage. OLVSequence
 * copies its block on the first write through a shared handle, while copies of an ArrayPtr1 go on
 * seeing each other's writes until copy() is called. OLVAny_24_8 reports the kind it holds and
 * raises an exception when read as another kind. The last group, built only with
 * OLV_FAULT_INJECTION, makes a chosen allocation fail and checks that the handles keep their
 * contents.
 */
#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/FaultInjection.h"
#include "olv/kernel/OLVAny.h"
#include "olv/kernel/OLVSequence.h"

#include <gtest/gtest.h>

#include <string>

namespace OLV {
namespace {

using Strings = OLVSequence<std::string>;

// Copying a sequence copies only the handle: both point to one block with a count of 2. The write
// gives b a block of its own, so each block ends with a count of 1.
TEST(Sequence, FirstWriteThroughASharedHandleCopies) {
    Strings a{"x", "y", "z"};
    Strings b = a;
    EXPECT_EQ(a.block(), b.block());
    EXPECT_EQ(a.blockCount(), 2);

    b.push_back("w");
    EXPECT_NE(a.block(), b.block());
    EXPECT_EQ(a.blockCount(), 1);
    EXPECT_EQ(b.blockCount(), 1);
    EXPECT_EQ(a, (Strings{"x", "y", "z"}));
    EXPECT_EQ(b, (Strings{"x", "y", "z", "w"}));

    Strings none;
    EXPECT_TRUE(none.empty());
    // A default sequence has no block at all, so size and iteration have to work without one.
    EXPECT_EQ(none.block(), nullptr);
    EXPECT_EQ(none.begin(), none.end());
}

TEST(Sequence, ResetToEmptyKeepsOtherHoldersAndFreesOwnStorage) {
    Strings a{"x", "y", "z"};
    Strings shared = a;
    auto* oldBlock = a.block();
    shared.resetToEmpty();
    // Clearing the shared block in place would also empty a. The handle takes a fresh block
    // instead, and the count of the old one falls from 2 to 1.
    EXPECT_NE(shared.block(), oldBlock);
    EXPECT_EQ(shared.blockCount(), 1);
    EXPECT_TRUE(shared.empty());
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a.blockCount(), 1);

    a.resetToEmpty();
    // With a as the only holder the block is reused, but its elements give up their capacity as
    // well as their size.
    EXPECT_EQ(a.block(), oldBlock);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.block()->elements.capacity(), 0u);
}

TEST(ArrayPtr1, EmptyHandleSharedCopiesAndDeepCopy) {
    ArrayPtr1<double> none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.size(), 0u);
    // An array of length 0 is still an array; only a handle without one is null.
    EXPECT_FALSE(ArrayPtr1<double>(0).isNull());

    ArrayPtr1<double> column(3);
    EXPECT_EQ(column, (ArrayPtr1<double>{0.0, 0.0, 0.0}));
    ArrayPtr1<double> same = column;
    EXPECT_EQ(column.referenceCount(), 2);
    // Unlike a sequence, this write does not separate the handles, so column sees the 2.5.
    same[1] = 2.5;
    EXPECT_EQ(column[1], 2.5);

    ArrayPtr1<double> copy = column.copy();
    copy[1] = 9.0;
    EXPECT_EQ(column[1], 2.5);
    EXPECT_EQ(copy.referenceCount(), 1);
}

TEST(Any, KindsAndMismatch) {
    struct Case {
        OLVAny_24_8 value;
        OLVAny_24_8::Kind kind;
        const char* name;
    };
    const Case cases[] = {
        {OLVAny_24_8(), OLVAny_24_8::Kind::Empty, "Empty"},
        {OLVAny_24_8(true), OLVAny_24_8::Kind::Bool, "Bool"},
        {OLVAny_24_8(std::int32_t{-1}), OLVAny_24_8::Kind::Int32, "Int32"},
        {OLVAny_24_8(std::uint32_t{1}), OLVAny_24_8::Kind::UInt32, "UInt32"},
        {OLVAny_24_8(std::int64_t{42}), OLVAny_24_8::Kind::Int64, "Int64"},
        {OLVAny_24_8(std::uint64_t{1}), OLVAny_24_8::Kind::UInt64, "UInt64"},
        {OLVAny_24_8(1.5), OLVAny_24_8::Kind::Real64, "Real64"},
        {OLVAny_24_8("text"), OLVAny_24_8::Kind::String, "String"},
        {OLVAny_24_8(UnicodeString(u"text")), OLVAny_24_8::Kind::UString, "UString"},
        {OLVAny_24_8(OLVSequence<double>{1.0}), OLVAny_24_8::Kind::Real64Sequence,
         "Real64Sequence"},
        {OLVAny_24_8(OLVSequence<UnicodeString>{}), OLVAny_24_8::Kind::UStringSequence,
         "UStringSequence"},
        {OLVAny_24_8(OLVIService()), OLVAny_24_8::Kind::Service, "Service"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.kind(), c.kind);
        EXPECT_STREQ(OLVAny_24_8::kindName(c.kind), c.name);
    }

    const OLVAny_24_8 number(std::int64_t{42});
    EXPECT_EQ(number.get<std::int64_t>(), 42);
    try {
        (void)number.get<std::string>();
        ADD_FAILURE() << "reading as another kind did not raise";
    } catch (const OLVSystemException_24& e) {
        EXPECT_EQ(e.getCode(), OLV_ANY_KIND_MISMATCH);
        // The message names the kind held first and the kind asked for second.
        EXPECT_EQ(e.what(), "OLVAny_24_8 holds a value of kind Int64, not of kind String");
    }
}

#ifdef OLV_FAULT_INJECTION
class StorageFaults : public ::testing::Test {
protected:
    // The injected fault is global state, so it is cleared here even when a test ends early;
    // otherwise it could hit an allocation in a later test.
    ~StorageFaults() override { FaultInjection::reset(); }
};

TEST_F(StorageFaults, FailedCopyOnWriteLosesNothing) {
    Strings a{"x", "y"};
    Strings b = a;
    // The first allocation is the copy that push_back needs because b shares its block with a. It
    // must succeed before b lets go of the shared block.
    FaultInjection::failAllocationAt(1);
    EXPECT_THROW(b.push_back("z"), std::bad_alloc);
    EXPECT_EQ(a.block(), b.block());
    EXPECT_EQ(a.blockCount(), 2);
    EXPECT_EQ(b, (Strings{"x", "y"}));

    // Now the copy for push_back is allocation 1 and succeeds, and the array is allocation 2 and
    // fails.
    FaultInjection::failAllocationAt(2);
    b.push_back("z");
    EXPECT_EQ(FaultInjection::allocationCount(), 1);
    EXPECT_THROW(ArrayPtr1<int>(4), std::bad_alloc);
    EXPECT_EQ(b.size(), 3u);
}
#endif

} // namespace
} // namespace OLV
