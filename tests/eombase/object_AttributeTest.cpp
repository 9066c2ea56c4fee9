// Attributes of dynamic objects: every kind through save and open in a new kernel, copies on
// set and get, kind mismatches, arrays, set flags, packing of text lists, read-only objects,
// generic, variable-array and external-blob attributes, tags, extension data and display
// attributes.
#include "object_TestSupport.h"

#include <bit>
#include <cmath>
#include <limits>

namespace OLV::EOM::ObjectTest {
namespace {

using AttributeTest = ObjectModelTest;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Compares the bit patterns, because == calls a NaN unequal to itself and calls -0.0 equal to 0.0.
// With ==, the NaN checks below would fail on correct data and a lost sign of zero would pass.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Copies the elements into a plain vector, so that an expectation compares contents and not array
// handles.
template <class T> std::vector<T> valuesOf(const ArrayPtr1<T>& a) {
    return {a.begin(), a.end()};
}

// The sizes are compared first because the loop indexes `a` up to the size of `b`; a shorter `a`
// would otherwise be read past its end.
bool sameBits(const ArrayPtr1<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!sameBits(a[i], b[i]))
            return false;
    return true;
}

// 0xDC01 is a low surrogate with no high one before it, and 0xD800 a high one with no low one
// after it. The text is therefore not valid UTF-16, and a strict conversion on the way to the
// store or back would change it. The last 0 ends the string, since the array is passed on without
// a length.
const char16_t loneSurrogate[] = {u'x', 0xDC01, u'y', 0xD800, 0};

// One case of the round trip: writes through the typed setter, checks through the typed getter.
struct KindCase {
    const char* name;
    // All cases write into one object before it is saved, so each needs attribute names of its
    // own; a shared name would let a later case overwrite an earlier one.
    std::function<void(TestObject&)> write;
    // Runs twice, once right after `write` and once on the object opened in the new kernel, so it
    // may read but must not change anything.
    std::function<void(TestObject&)> check;
};

// The list is built on the first call and kept, so the loops before and after the reopening go
// through the same cases in the same order.
const std::vector<KindCase>& kindCases() {
    static const std::vector<KindCase> cases{
        {"Int32",
         [](TestObject& o) { o.setInt32Attribute(u"I", std::numeric_limits<std::int32_t>::min()); },
         [](TestObject& o) {
             EXPECT_EQ(o.getInt32Attribute(u"I"), std::numeric_limits<std::int32_t>::min());
         }},
        {"Int64",
         [](TestObject& o) { o.setInt64Attribute(u"L", std::numeric_limits<std::int64_t>::min()); },
         [](TestObject& o) {
             // The low 32 bits of this value are all zero, so a store that cut it to 32 bits would
             // give back 0.
             EXPECT_EQ(o.getInt64Attribute(u"L"), std::numeric_limits<std::int64_t>::min());
         }},
        {"UString with unpaired surrogates",
         [](TestObject& o) { o.setUStringAttribute(u"S", u(loneSurrogate)); },
         [](TestObject& o) { EXPECT_EQ(o.getUStringAttribute(u"S"), u(loneSurrogate)); }},
        {"empty UString", [](TestObject& o) { o.setUStringAttribute(u"E", u""); },
         [](TestObject& o) { EXPECT_EQ(o.getUStringAttribute(u"E"), u""); }},
        {"FloatValue -0.0",
         [](TestObject& o) {
             o.setFloatValueAttribute(u"F", {-7, -0.0});
         },
         [](TestObject& o) {
             FloatValue v = o.getFloatValueAttribute(u"F");
             EXPECT_EQ(v.integerPart, -7);
             // EXPECT_EQ would accept 0.0 here; the bits show whether the sign survived.
             EXPECT_TRUE(sameBits(v.realPart, -0.0));
         }},
        {"FloatValue fixed array",
         [](TestObject& o) {
             const FloatValue values[3] = {{1, nan}, {2, inf}, {3, -inf}};
             o.setFloatValueFixedArrayAttribute(u"FA", values, 3);
         },
         [](TestObject& o) {
             std::vector<FloatValue> v = o.getFloatValueFixedArrayAttribute(u"FA", 3);
             // Leaves this lambda on a wrong size, before the indexing below; the test itself goes
             // on with the next case.
             ASSERT_EQ(v.size(), 3u);
             EXPECT_TRUE(sameBits(v[0].realPart, nan));
             EXPECT_TRUE(sameBits(v[1].realPart, inf));
             EXPECT_TRUE(sameBits(v[2].realPart, -inf));
             EXPECT_EQ(v[2].integerPart, 3);
         }},
        {"Int32 array",
         [](TestObject& o) {
             o.setInt32DynamicArrayAttribute(u"IA", ArrayPtr1<std::int32_t>{-1, 0, INT32_MAX});
         },
         [](TestObject& o) {
             EXPECT_EQ(valuesOf(o.getInt32DynamicArrayAttribute(u"IA")),
                       (std::vector<std::int32_t>{-1, 0, INT32_MAX}));
         }},
        {"empty Int32 array",
         [](TestObject& o) { o.setInt32DynamicArrayAttribute(u"IE", ArrayPtr1<std::int32_t>(0)); },
         [](TestObject& o) { EXPECT_EQ(o.getInt32DynamicArrayAttribute(u"IE").size(), 0u); }},
        {"UInt32 array",
         [](TestObject& o) {
             // 0xFFFFFFFF does not fit a signed 32-bit integer. If it went through one, it would
             // turn into -1, and widening that would not give 4294967295 back.
             o.setUInt32DynamicArrayAttribute(u"UA", ArrayPtr1<std::uint32_t>{0xFFFFFFFFu, 7});
         },
         [](TestObject& o) {
             EXPECT_EQ(valuesOf(o.getUInt32DynamicArrayAttribute(u"UA")),
                       (std::vector<std::uint32_t>{0xFFFFFFFFu, 7}));
         }},
        {"Real64 array",
         [](TestObject& o) {
             // 4.9e-324 is the smallest positive double, with the bit pattern 1. It is lost if
             // subnormal numbers are flushed to zero, just as NaN and the infinities are lost in a
             // text form that knows finite numbers alone.
             o.setReal64DynamicArrayAttribute(u"RA",
                                              ArrayPtr1<double>{nan, -0.0, inf, -inf, 4.9e-324});
         },
         [](TestObject& o) {
             EXPECT_TRUE(sameBits(o.getReal64DynamicArrayAttribute(u"RA"),
                                  {nan, -0.0, inf, -inf, 4.9e-324}));
         }},
        {"generic values",
         [](TestObject& o) {
             o.setAttribute(u"G1", OLVAny_24_8(OLVSequence<UnicodeString>{u"a", u(loneSurrogate)}));
             o.setAttribute(u"G2", OLVAny_24_8(true));
             o.setAttribute(u"G3", OLVAny_24_8(-0.0));
         },
         [](TestObject& o) {
             EXPECT_EQ(o.getAttribute(u"G1"),
                       OLVAny_24_8(OLVSequence<UnicodeString>{u"a", u(loneSurrogate)}));
             EXPECT_EQ(o.getAttribute(u"G2"), OLVAny_24_8(true));
             // Taken out as a double and compared by bits, because an equality of the two doubles
             // would not notice a lost sign of zero.
             EXPECT_TRUE(sameBits(o.getAttribute(u"G3").get<double>(), -0.0));
         }},
        {"set flags",
         [](TestObject& o) {
             // Both ends of the 8-bit flag range and one flag in between.
             for (std::uint8_t flag : {0, 17, 255})
                 o.setAttributeSetFlag(flag);
             // Flag 1 is set and cleared again next to flag 0, which stays set. The check thus
             // also shows that clearing takes effect and leaves the neighbour alone.
             o.setAttributeSetFlag(1);
             o.clearAttributeSetFlag(1);
         },
         [](TestObject& o) {
             // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop
             // would not end.
             for (int flag = 0; flag < 256; ++flag)
                 EXPECT_EQ(o.checkAttributeSetFlag(static_cast<std::uint8_t>(flag)),
                           flag == 0 || flag == 17 || flag == 255)
                     << flag;
         }},
    };
    return cases;
}

TEST_P(AttributeTest, EveryKindSurvivesSaveAndOpenInANewKernel) {
    {
        // The handle lives in this inner block, so it is let go before the kernel is replaced
        // below.
        DynamicPtr object = create(u"Object");
        for (const KindCase& c : kindCases()) {
            SCOPED_TRACE(c.name);
            c.write(impl(object));
            // Checking straight after the write separates a fault in a setter or getter from one
            // in saving and opening: the first fails here, the second after the reopening.
            c.check(impl(object));
        }
    }
    reopen();
    DynamicPtr object = open(u"Object");
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.name);
        c.check(impl(object));
    }
}

// Reading an absent attribute is not an error: numbers come back as zero, texts as empty, array
// handles as null and generic values as empty. All attribute reads use the one name "x", so a read
// that stored a default of its own kind would make the next read fail with a kind mismatch.
TEST_P(AttributeTest, NeverWrittenAttributesReadAsTheEmptyValue) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    EXPECT_EQ(o.getInt32Attribute(u"x"), 0);
    EXPECT_EQ(o.getInt64Attribute(u"x"), 0);
    EXPECT_EQ(o.getUStringAttribute(u"x"), u"");
    EXPECT_EQ(o.getFloatValueAttribute(u"x"), FloatValue{});
    // The count asked for decides the size even when nothing is stored, so two default entries
    // come back.
    EXPECT_EQ(o.getFloatValueFixedArrayAttribute(u"x", 2), (std::vector<FloatValue>{{}, {}}));
    EXPECT_TRUE(o.getInt32DynamicArrayAttribute(u"x").isNull());
    EXPECT_TRUE(o.getUInt32DynamicArrayAttribute(u"x").isNull());
    EXPECT_TRUE(o.getReal64DynamicArrayAttribute(u"x").isNull());
    EXPECT_TRUE(o.getEOMInfAttribute(u"x").isNull());
    EXPECT_TRUE(o.getAttribute(u"x").isEmpty());
    EXPECT_TRUE(o.getVariableArrayAttribute(u"x").isEmpty());
    EXPECT_FALSE(o.checkAttributeSetFlag(3));
}

TEST_P(AttributeTest, SetAndGetCopySoCallersNeverReachTheStoredValues) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    ArrayPtr1<double> mine{1.0, 2.0};
    o.setReal64DynamicArrayAttribute(u"R", mine);
    // Changes the caller's array after the set. If the object had kept that array, the last read
    // would show 99.0 in place of 1.0.
    mine[0] = 99.0;
    ArrayPtr1<double> read = o.getReal64DynamicArrayAttribute(u"R");
    // The same test for the getter: if it handed out the stored array, the last read would show
    // 77.0 in place of 2.0.
    read[1] = 77.0;
    EXPECT_EQ(valuesOf(o.getReal64DynamicArrayAttribute(u"R")), (std::vector<double>{1.0, 2.0}));

    ArrayPtr1<std::uint32_t> indexes{5};
    o.setUInt32DynamicArrayAttribute(u"U", indexes);
    indexes[0] = 6;
    // Writes into the temporary array the getter returned; the stored 5 must survive this as well
    // as the change to `indexes`.
    o.getUInt32DynamicArrayAttribute(u"U")[0] = 7;
    EXPECT_EQ(valuesOf(o.getUInt32DynamicArrayAttribute(u"U")), (std::vector<std::uint32_t>{5}));

    FloatValue values[2] = {{1, 1.0}, {2, 2.0}};
    o.setFloatValueFixedArrayAttribute(u"F", values, 2);
    values[0].realPart = 9.0;
    EXPECT_EQ(o.getFloatValueFixedArrayAttribute(u"F", 2)[0], (FloatValue{1, 1.0}));
}

TEST_P(AttributeTest, ReadingAnotherKindNamesTheAttributeAndBothKinds) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    o.setInt32Attribute(u"Count", 3);
    o.setUStringAttribute(u"Label", u"text");
    // Each entry pairs a call with the texts its message must hold: the attribute name in quotes,
    // the kind stored and the kind asked for. One call is an append, which has to respect the
    // stored kind just as the reads do.
    const std::vector<std::pair<std::function<void()>, std::vector<std::string>>> cases{
        {[&] { o.getUStringAttribute(u"Count"); }, {"\"Count\"", "Int32", "UString"}},
        {[&] { o.getInt64Attribute(u"Count"); }, {"\"Count\"", "Int32", "Int64"}},
        {[&] { o.getReal64DynamicArrayAttribute(u"Count"); },
         {"\"Count\"", "Int32", "Real64Array"}},
        {[&] { o.getFloatValueFixedArrayAttribute(u"Label", 1); },
         {"\"Label\"", "UString", "FloatValueArray"}},
        {[&] { o.getEOMInfAttribute(u"Label"); }, {"\"Label\"", "UString", "Reference"}},
        {[&] { o.addInt32DynamicArrayAttribute(u"Label", 1); },
         {"\"Label\"", "UString", "Int32Array"}},
        {[&] { o.getFloatValueAttribute(u"Count"); }, {"\"Count\"", "Int32", "FloatValue"}},
    };
    for (const auto& [read, parts] : cases) {
        EOMException e = expectEOMError(read);
        for (const std::string& part : parts)
            EXPECT_TRUE(mentions(e, {part}));
    }
    // The refused calls, the append to "Label" included, must leave both values as they were; no
    // conversion or replacement takes place.
    EXPECT_EQ(o.getInt32Attribute(u"Count"), 3);
    EXPECT_EQ(o.getUStringAttribute(u"Label"), u"text");
}

TEST_P(AttributeTest, AddAppendsAndRemoveDeletesAtAPosition) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    // Appending to a name that holds nothing yet starts a new array, so no set is needed first.
    o.addReal64DynamicArrayAttribute(u"R", 1.5);
    o.addReal64DynamicArrayAttribute(u"R", -2.5);
    EXPECT_EQ(valuesOf(o.getReal64DynamicArrayAttribute(u"R")), (std::vector<double>{1.5, -2.5}));
    o.addInt32DynamicArrayAttribute(u"I", 4);
    EXPECT_EQ(valuesOf(o.getInt32DynamicArrayAttribute(u"I")), (std::vector<std::int32_t>{4}));

    for (std::uint32_t v : {10u, 20u, 30u})
        o.addUInt32DynamicArrayAttribute(u"U", v);
    // Positions count from zero: removing position 1 from 10, 20, 30 takes out the 20 and closes
    // the gap.
    o.removeUInt32DynamicArrayAttribute(u"U", 1);
    EXPECT_EQ(valuesOf(o.getUInt32DynamicArrayAttribute(u"U")),
              (std::vector<std::uint32_t>{10, 30}));
    // The array now has two entries, so 0 and 1 are the valid positions. -1 lies just below them,
    // 2 is the first one past the end and 100 is far outside.
    for (std::int32_t position : {-1, 2, 100}) {
        EOMException e =
            expectEOMError([&] { o.removeUInt32DynamicArrayAttribute(u"U", position); });
        EXPECT_TRUE(mentions(e, {"\"U\"", std::to_string(position), "2 entries"}));
    }
    EXPECT_EQ(valuesOf(o.getUInt32DynamicArrayAttribute(u"U")),
              (std::vector<std::uint32_t>{10, 30}));
    // An attribute that was not written has no entry to remove, and this too is an error, not a
    // silent no-op. The exception type is left open here.
    EXPECT_ANY_THROW(o.removeUInt32DynamicArrayAttribute(u"Never", 0));
}

TEST_P(AttributeTest, FixedArraysAreReadWithExactlyTheCountAsked) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    const FloatValue values[2] = {{1, 0.5}, {2, 1.5}};
    o.setFloatValueFixedArrayAttribute(u"F", values, 2);
    // A count below the stored size cuts the result: the second entry is dropped from what is
    // returned, not from the store, as the next read shows.
    EXPECT_EQ(o.getFloatValueFixedArrayAttribute(u"F", 1), (std::vector<FloatValue>{{1, 0.5}}));
    // A count above the stored size is filled up with default entries: two stored values and one
    // FloatValue{} make three.
    EXPECT_EQ(o.getFloatValueFixedArrayAttribute(u"F", 3),
              (std::vector<FloatValue>{{1, 0.5}, {2, 1.5}, {}}));
    // A negative count is refused on reading and writing, and so is a null source with a count
    // above zero.
    EXPECT_ANY_THROW(o.getFloatValueFixedArrayAttribute(u"F", -1));
    EXPECT_ANY_THROW(o.setFloatValueFixedArrayAttribute(u"F", values, -1));
    EXPECT_ANY_THROW(o.setFloatValueFixedArrayAttribute(u"F", nullptr, 2));
    EXPECT_EQ(o.getFloatValueFixedArrayAttribute(u"F", 2).size(), 2u);
}

TEST(PackingTest, PackAndUnpackAreExactInverses) {
    // A proper surrogate pair, two UTF-16 units for one character. Together with the unpaired
    // surrogates it shows that texts are joined and cut by units without conversion.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    // The empty list and the list of one empty text both pack to an empty string. The number of
    // offsets and lengths, 0 or 1, is what tells them apart.
    const std::vector<std::vector<UnicodeString>> lists{
        {}, {u""}, {u"ab", u"", u"cde"}, {u(pair), u(loneSurrogate), u"z"}};
    for (const auto& list : lists) {
        OLVSequence<UnicodeString> texts;
        for (const auto& t : list)
            texts.push_back(t);
        UnicodeString packed;
        ArrayPtr1<std::int32_t> offsets, lengths;
        EOMDynamicObject::seq2UStringAttributes(texts, packed, offsets, lengths);
        ASSERT_EQ(offsets.size(), list.size());
        ASSERT_EQ(lengths.size(), list.size());
        std::int32_t expectedOffset = 0;
        // Texts are laid end to end with no separator. For "ab", "", "cde" the offsets are 0, 2,
        // 2, the lengths 2, 0, 3 and the packed length 5, so an empty text shares its offset with
        // the one after it.
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(offsets[i], expectedOffset);
            EXPECT_EQ(lengths[i], list[i].length());
            expectedOffset += list[i].length();
        }
        EXPECT_EQ(packed.length(), expectedOffset);
        // Starts with an entry in it, so the comparison below fails if unpacking appends to the
        // output instead of replacing it.
        OLVSequence<UnicodeString> back{u"old content"};
        EOMDynamicObject::UStringAttributes2Seq(packed, offsets, lengths, back);
        EXPECT_EQ(back, texts);
    }
}

// Unpacking must cope with offsets and lengths that do not fit the string or each other. It clips
// what it is given and does not throw, and it yields one text for each position that both arrays
// have.
TEST(PackingTest, UnpackingClipsToTheStringAndReadsOnlyCommonPositions) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> offsets, lengths;
        std::vector<UnicodeString> expected;
    };
    // The packed string has 6 units. Offset 3 with length 10 is cut to the 3 units left, "def".
    // Offset -3 moves to 0 but keeps its length 2, giving "ab". Offset 2 with INT32_MAX must be
    // limited by comparing with the 4 units left, since adding the two would overflow a 32-bit
    // integer.
    const std::vector<Case> cases{
        {"more offsets than lengths", {0, 2, 4}, {2, 2}, {u"ab", u"cd"}},
        {"more lengths than offsets", {1}, {2, 3, 4}, {u"bc"}},
        {"a range past the end", {3, 5}, {10, 1}, {u"def", u"f"}},
        {"a start past the end", {100}, {2}, {u""}},
        {"a negative start", {-3}, {2}, {u"ab"}},
        {"a negative length", {1}, {-5}, {u""}},
        {"a length that overflows", {2}, {INT32_MAX}, {u"cdef"}},
    };
    const UnicodeString packed = u"abcdef";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OLVSequence<UnicodeString> texts;
        EOMDynamicObject::UStringAttributes2Seq(
            packed, ArrayPtr1<std::int32_t>(c.offsets.data(), c.offsets.size()),
            ArrayPtr1<std::int32_t>(c.lengths.data(), c.lengths.size()), texts);
        EXPECT_EQ(std::vector<UnicodeString>(texts.begin(), texts.end()), c.expected);
    }
    // With no positions at all the old entry must still go, so the output ends up empty.
    OLVSequence<UnicodeString> none{u"x"};
    EOMDynamicObject::UStringAttributes2Seq(packed, {}, {}, none);
    EXPECT_TRUE(none.empty());
}

TEST_P(AttributeTest, AReadOnlyObjectRefusesEveryWriteAndKeepsItsData) {
    {
        // An object of this type reports itself as read-only from its creation on. The handle goes
        // out of scope before the object is opened below.
        DynamicPtr writer = create(u"Data", frozenType);
        EXPECT_TRUE(impl(writer).isReadOnly());
    }
    DynamicPtr held = open(u"Data", frozenType);
    TestObject& o = impl(held);
    // One call for each of several ways to write: typed set, append, flag, generic value,
    // reference and external blob. A new setter belongs in this list, so that it is held to the
    // same refusal.
    const std::vector<std::function<void()>> writes{
        [&] { o.setInt32Attribute(u"I", 1); },
        [&] { o.setReal64DynamicArrayAttribute(u"R", ArrayPtr1<double>{1.0}); },
        [&] { o.addUInt32DynamicArrayAttribute(u"U", 1); },
        [&] { o.setAttributeSetFlag(2); },
        [&] { o.setAttribute(u"G", OLVAny_24_8(1)); },
        [&] { o.setEOMInfAttribute(u"Ref", {}, true, 0); },
        [&] { o.setExternalBlobAttribute(u"B", u"/tmp/b.bin", false, 3); },
    };
    for (const auto& write : writes) {
        EOMException e = expectEOMError(write);
        EXPECT_TRUE(mentions(e, {"read-only", "\"Data\""}));
    }
    // Reading stays allowed, and the empty values show that the refused calls stored nothing
    // before they threw.
    EXPECT_EQ(o.getInt32Attribute(u"I"), 0);
    EXPECT_FALSE(o.checkAttributeSetFlag(2));
    EXPECT_TRUE(o.getAttribute(u"G").isEmpty());
}

TEST_P(AttributeTest, ReservedNamesAreRefused) {
    DynamicPtr held = create(u"Object");
    TestObject& o = impl(held);
    // Names that start with a dollar sign, such as this one and the "$blob:" records further down,
    // are for the model's own entries. A typed setter must turn them away, and the object's state
    // must be the same afterwards.
    EOMException e = expectEOMError([&] { o.setInt32Attribute(u"$graph:state", 2); });
    EXPECT_TRUE(mentions(e, {"reserved"}));
    EXPECT_EQ(o.getState(), EOMObjectState::UpToDate);
}

TEST_P(AttributeTest, GenericAndVariableArrayAttributes) {
    DynamicPtr object = create(u"Object");
    TestObject& o = impl(object);
    o.setInt32Attribute(u"I", 5);
    o.setUStringAttribute(u"S", u"t");
    o.setInt32DynamicArrayAttribute(u"IA", ArrayPtr1<std::int32_t>{1, 2});
    o.setFloatValueAttribute(u"F", {1, 1.0});
    // Values written by the typed setters can be read generically, each in its own type: an Int32
    // comes back as a 32-bit integer and an array as a sequence.
    EXPECT_EQ(object->getAttribute(u"I"), OLVAny_24_8(std::int32_t{5}));
    EXPECT_EQ(object->getAttribute(u"S"), OLVAny_24_8(u"t"));
    EXPECT_EQ(object->getAttribute(u"IA"), OLVAny_24_8(OLVSequence<std::int32_t>{1, 2}));
    // A FloatValue has no generic form, so the generic read names the attribute and its kind and
    // throws instead of returning an empty value.
    EXPECT_TRUE(
        mentions(expectEOMError([&] { object->getAttribute(u"F"); }), {"\"F\"", "FloatValue"}));

    object->setVariableArrayAttribute(u"V", OLVAny_24_8(OLVSequence<double>{0.5, 1.5}));
    // A sequence of doubles set as a variable array is stored as the Real64 array kind, so the
    // typed getter can read it without a mismatch.
    EXPECT_EQ(valuesOf(o.getReal64DynamicArrayAttribute(u"V")), (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(object->getVariableArrayAttribute(u"V"), OLVAny_24_8(OLVSequence<double>{0.5, 1.5}));
    object->setVariableArrayAttribute(u"W", OLVAny_24_8(OLVSequence<UnicodeString>{u"a", u"b"}));
    EXPECT_EQ(object->getVariableArrayAttribute(u"W"),
              OLVAny_24_8(OLVSequence<UnicodeString>{u"a", u"b"}));
    // Unsigned entries come back as 64-bit integers, because 0xFFFFFFFF is 4294967295 and would
    // not fit a signed 32-bit one.
    o.setUInt32DynamicArrayAttribute(u"U", ArrayPtr1<std::uint32_t>{0xFFFFFFFFu});
    EXPECT_EQ(object->getVariableArrayAttribute(u"U"),
              OLVAny_24_8(OLVSequence<std::int64_t>{0xFFFFFFFFll}));
    // A variable array must be an array: a single value is refused on setting, and a stored single
    // value is refused on reading below.
    EXPECT_TRUE(
        mentions(expectEOMError([&] { object->setVariableArrayAttribute(u"X", OLVAny_24_8(1)); }),
                 {"\"X\"", "Int32"}));
    EXPECT_TRUE(mentions(expectEOMError([&] { object->getVariableArrayAttribute(u"I"); }),
                         {"\"I\"", "Int32"}));
}

TEST_P(AttributeTest, ExternalBlobAttributesKeepTheirRecordsWithoutReadingFiles) {
    DynamicPtr object = create(u"Object");
    // The size is the number the caller passes; it is recorded as given, next to the path, without
    // a file having to exist there.
    object->setExternalBlobAttribute(u"Mesh", u"/nowhere/mesh.bin", true, 1234);
    EXPECT_EQ(object->getAttribute(u"Mesh"),
              OLVAny_24_8(OLVSequence<UnicodeString>{u"/nowhere/mesh.bin"}));
    StoredObject stored = storedOf(object);
    // The bookkeeping lies in the store under "$blob:", the attribute name and a suffix. With no
    // name given, the last part of the path is used, here "mesh.bin".
    EXPECT_EQ(stored->getAttributeValue(u"$blob:Mesh:names"),
              AttributeValue(OLVAny_24_8(OLVSequence<UnicodeString>{u"mesh.bin"})));
    EXPECT_EQ(stored->getAttributeValue(u"$blob:Mesh:sizes"),
              AttributeValue(OLVAny_24_8(OLVSequence<std::int64_t>{1234})));

    object->setExternalBlobSequenceAttributeNamed(u"Parts", {u"one", u"two"}, {u"/a/1", u"/a/2"});
    // Appends to the sequence set above. Its name again comes from the path, so "/a/3" is listed
    // as "3" after "one" and "two".
    object->addExternalBlobSequenceAttribute(u"Parts", u"/a/3");
    EXPECT_EQ(object->getAttribute(u"Parts"),
              OLVAny_24_8(OLVSequence<UnicodeString>{u"/a/1", u"/a/2", u"/a/3"}));
    EXPECT_EQ(stored->getAttributeValue(u"$blob:Parts:names"),
              AttributeValue(OLVAny_24_8(OLVSequence<UnicodeString>{u"one", u"two", u"3"})));
    // Names and files belong together by position, so unequal counts are refused, with both counts
    // in the message.
    EXPECT_TRUE(mentions(
        expectEOMError([&] {
            object->setExternalBlobSequenceAttributeNamed(u"Parts", {u"only"}, {u"/a/1", u"/a/2"});
        }),
        {"\"Parts\"", "1 names", "2 files"}));
    // An attribute that already holds another kind cannot be extended as a blob sequence.
    impl(object).setInt32Attribute(u"Number", 1);
    EXPECT_ANY_THROW(object->addExternalBlobSequenceAttributeNamed(u"Number", u"n", u"/n"));
}

TEST_P(AttributeTest, TagsAndExtensionDataPersist) {
    {
        DynamicPtr object = create(u"Object");
        // The tags are set in the order b, a, c and read back below as a, b: the result is ordered
        // by key, and the removed c is gone.
        object->setTag(u"b", OLVAny_24_8(std::int64_t{2}));
        object->setTag(u"a", OLVAny_24_8(u"first"));
        object->setTag(u"c", OLVAny_24_8(true));
        object->removeTag(u"c");
        object->saveExtensionData("ext.numbers", OLVAny_24_8(OLVSequence<double>{1.0}));
        object->saveExtensionData("ext.names", OLVAny_24_8(OLVSequence<UnicodeString>{u"n"}));
        // Tags and extension data are found again by their key, so an empty one is refused for
        // both.
        EXPECT_ANY_THROW(object->setTag(u"", OLVAny_24_8(1)));
        EXPECT_ANY_THROW(object->saveExtensionData("", OLVAny_24_8(1)));
    }
    reopen();
    DynamicPtr object = open(u"Object");
    // The old entry must be gone after getTags, which replaces the contents of the sequences it is
    // given.
    OLVSequence<UnicodeString> keys{u"stale"};
    OLVSequence<OLVAny_24_8> values;
    object->getTags(keys, values);
    EXPECT_EQ(keys, (OLVSequence<UnicodeString>{u"a", u"b"}));
    // Values stand at the same positions as their keys, and the number is still a 64-bit integer
    // after the reopening.
    EXPECT_EQ(values,
              (OLVSequence<OLVAny_24_8>{OLVAny_24_8(u"first"), OLVAny_24_8(std::int64_t{2})}));
    EXPECT_TRUE(object->getTag(u"c").isEmpty());
    EXPECT_EQ(object->getExtensionData("ext.numbers"), OLVAny_24_8(OLVSequence<double>{1.0}));
    EXPECT_EQ(object->getExtensionDataType("ext.numbers"),
              getCachedTypeCode_24_8("OLV.Real64Sequence", false));
    EXPECT_EQ(object->getExtensionDataType("ext.names"), getTC_OLV_OLVUStringSequence_24_8());
    // An unknown extension name yields an empty type and an empty value; it is not an error.
    EXPECT_TRUE(object->getExtensionDataType("none").isEmpty());
    EXPECT_TRUE(object->getExtensionData("none").isEmpty());
    // The bookkeeping is not among the object's attributes for tools.
    for (const AttributeEntry& entry : storedOf(object)->listAttributes())
        EXPECT_TRUE(StoreAccess::isReservedAttributeName(entry.name)) << text(entry.name);
}

TEST_P(AttributeTest, DisplayAttributesKeepTheirValuesAndSetFlags) {
    {
        DynamicPtr object = create(u"Object");
        EXPECT_EQ(object->getDisplayAttributes(0), DisplayAttributes{});
        object->setDisplayColor(0xFF8800);
        object->setDisplayTransparency(40);
        // The last argument is the display index, and each index has its own values and flags.
        // Visibility goes to index 0 here, the render style to index 2 on the next line.
        object->setDisplayVisibility(1, 0);
        object->setDisplayRenderStyle(3, 2);
        object->setVisibilitySetFlag(false, 0);
    }
    reopen();
    DynamicPtr object = open(u"Object");
    DisplayAttributes view0 = object->getDisplayAttributes(0);
    // The colour was set without an index and is found at index 0.
    EXPECT_EQ(view0.color, 0xFF8800u);
    EXPECT_TRUE(view0.colorSet);
    EXPECT_EQ(view0.transparency, 40);
    EXPECT_TRUE(view0.transparencySet);
    EXPECT_EQ(view0.visibility, 1);
    EXPECT_FALSE(view0.visibilitySet); // the flag went, the value stays
    // The style 3 was set at index 2, so index 0 still shows the default and an unset flag.
    EXPECT_EQ(view0.renderStyle, 0);
    EXPECT_FALSE(view0.renderStyleSet);
    EXPECT_EQ(object->getDisplayRenderStyle(2), 3);
    EXPECT_TRUE(object->getRenderStyleSetFlag(2));
    EXPECT_FALSE(object->getRenderStyleSetFlag(0));

    // Four different values and alternating flags, so that two members swapped on the way make the
    // comparison fail. The second value, 2, and the second flag belong to visibility and are also
    // read back singly below.
    const DisplayAttributes all{0x123456, 2, 4, 9, false, true, false, true};
    object->setDisplayAttributes(all, 5);
    EXPECT_EQ(object->getDisplayAttributes(5), all);
    EXPECT_EQ(object->getDisplayVisibility(5), 2);
    EXPECT_TRUE(object->getVisibilitySetFlag(5));
    EXPECT_EQ(object->getDisplayAttributes(2).renderStyle, 3); // other indexes keep theirs
}

// TEST_P bodies run once for each parameter their suite is instantiated with. The PackingTest
// cases call static functions and are plain TESTs, so they need no kernel or parameter.
OLV_OBJECT_SUITE(AttributeTest);

} // namespace
} // namespace OLV::EOM::ObjectTest
