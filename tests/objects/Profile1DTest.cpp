/*
 * Runs a profile's edge and vertex annotation lists through one shared set of tests, and checks
 * its description and persistent id in a test of their own. A list is stored packed: its texts
 * joined into one string, parallel arrays for offset, length and index, and a flag that says
 * whether the list is set. AnnotationList describes one list by attribute names, flag number and
 * method pointers, so the parameterized fixture can drive either list and watch the other for side
 * effects. Tests act through the profile's methods or write the stored attributes directly, then
 * compare the stored form and the answers of the read methods.
 */
#include "ObjectsFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace objects_test {
namespace {

using Profile = OLVSmartPointer<IEOMProfile1DInterface>;
using Texts = std::vector<std::string>;

OLVSequence<UnicodeString> textsOf(const Texts& texts) {
    OLVSequence<UnicodeString> sequence;
    for (const std::string& text : texts)
        sequence.push_back(ustr(text.c_str()));
    return sequence;
}

// One annotation list of the profile: its operations, its attributes and its flag number.
struct AnnotationList {
    // Ends up in the generated test names, where gtest accepts letters, digits and underscores.
    const char* name;
    const char16_t* stringAttribute;
    const char16_t* offsetsAttribute;
    const char16_t* lengthsAttribute;
    const char16_t* indexesAttribute;
    // Shares one numbering with the profile's other attributes: description and persistent id use
    // 1 and 2, the lists 3 and 4.
    std::uint8_t flag;
    // Called as ((*profile).*list.set)(...). The outer parentheses are needed because a call binds
    // tighter than the .* operator.
    void (IEOMProfile1DInterface::*set)(const OLVSequence<UnicodeString>&,
                                        const ArrayPtr1<unsigned int>&);
    // Fills both arguments instead of returning a value; whole() turns them into a pair.
    void (IEOMProfile1DInterface::*get)(OLVSequence<UnicodeString>&, ArrayPtr1<unsigned int>&);
    bool (IEOMProfile1DInterface::*isSet)();
    void (IEOMProfile1DInterface::*unset)();
    void (IEOMProfile1DInterface::*add)(const UnicodeString&, unsigned int);
    void (IEOMProfile1DInterface::*remove)(unsigned int);
    UnicodeString (IEOMProfile1DInterface::*getOne)(unsigned int);
};

// The initializers are positional and several fields share a type, so swapping two of them, such
// as the offsets and lengths names, would still compile. The address of this object is the test
// parameter.
const AnnotationList edgeList{"Edge",
                              u"EdgeAnnotationsString",
                              u"EdgeAnnotationsOffsets",
                              u"EdgeAnnotationsLengths",
                              u"EdgeAnnotationsIndexes",
                              3,
                              &IEOMProfile1DInterface::setEdgeAnnotations,
                              &IEOMProfile1DInterface::getEdgeAnnotations,
                              &IEOMProfile1DInterface::isEdgeAnnotationsSet,
                              &IEOMProfile1DInterface::unsetEdgeAnnotations,
                              &IEOMProfile1DInterface::addEdgeAnnotation,
                              &IEOMProfile1DInterface::removeEdgeAnnotation,
                              &IEOMProfile1DInterface::getEdgeAnnotation};
const AnnotationList vertexList{"Vertex",
                                u"VertexAnnotationsString",
                                u"VertexAnnotationsOffsets",
                                u"VertexAnnotationsLengths",
                                u"VertexAnnotationsIndexes",
                                4,
                                &IEOMProfile1DInterface::setVertexAnnotations,
                                &IEOMProfile1DInterface::getVertexAnnotations,
                                &IEOMProfile1DInterface::isVertexAnnotationsSet,
                                &IEOMProfile1DInterface::unsetVertexAnnotations,
                                &IEOMProfile1DInterface::addVertexAnnotation,
                                &IEOMProfile1DInterface::removeVertexAnnotation,
                                &IEOMProfile1DInterface::getVertexAnnotation};

// The four stored attributes of a list and its stored flag, as the store has them.
struct PackedList {
    // Held as UTF-8, while offsets and lengths count UTF-16 units, so they do not index this
    // string once it has non-ASCII text. The texts are joined without a separator.
    std::string string;
    std::vector<std::int32_t> offsets;
    std::vector<std::int32_t> lengths;
    // The caller's index for each annotation, at the same position as its offset and length.
    // Indexes are neither sorted nor unique, and there may be more of them than texts.
    std::vector<std::uint32_t> indexes;
    bool flag = false;
    // Compares all five fields, so PackedList{} matches a list whose attributes are empty or
    // unwritten and whose flag is clear.
    friend bool operator==(const PackedList&, const PackedList&) = default;
};

// gtest finds this operator by argument lookup and prints the packed fields when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const PackedList& list) {
    out << "{\"" << list.string << "\" offsets";
    for (auto v : list.offsets)
        out << ' ' << v;
    out << " lengths";
    for (auto v : list.lengths)
        out << ' ' << v;
    out << " indexes";
    for (auto v : list.indexes)
        out << ' ' << v;
    return out << (list.flag ? " set}" : " unset}");
}

// An attribute not yet written holds monostate and reads as an empty T. A value of another type
// makes std::get throw, which fails the test instead of passing for an empty one.
template <class T> T storedOr(const AttributeValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return T();
    return std::get<T>(value);
}

// Goes to the store and not through the profile's read methods, so the packed form is checked
// apart from what those methods make of it.
PackedList storedList(const Profile& profile, const AnnotationList& list) {
    PackedList packed;
    packed.string = utf8(storedOr<UnicodeString>(attributeOf(profile, list.stringAttribute)));
    packed.offsets =
        values(storedOr<ArrayPtr1<std::int32_t>>(attributeOf(profile, list.offsetsAttribute)));
    packed.lengths =
        values(storedOr<ArrayPtr1<std::int32_t>>(attributeOf(profile, list.lengthsAttribute)));
    packed.indexes =
        values(storedOr<ArrayPtr1<std::uint32_t>>(attributeOf(profile, list.indexesAttribute)));
    packed.flag = storedOf(profile)->checkAttributeFlag(list.flag);
    return packed;
}

// Stores a list as another party might have written it, bypassing the profile's rules.
void writeStoredList(const Profile& profile, const AnnotationList& list, const PackedList& packed) {
    auto stored = storedOf(profile);
    stored->setAttributeValue(OLV_USTR_ALIAS(list.stringAttribute), ustr(packed.string.c_str()));
    stored->setAttributeValue(
        OLV_USTR_ALIAS(list.offsetsAttribute),
        ArrayPtr1<std::int32_t>(packed.offsets.data(), packed.offsets.size()));
    stored->setAttributeValue(
        OLV_USTR_ALIAS(list.lengthsAttribute),
        ArrayPtr1<std::int32_t>(packed.lengths.data(), packed.lengths.size()));
    stored->setAttributeValue(
        OLV_USTR_ALIAS(list.indexesAttribute),
        ArrayPtr1<std::uint32_t>(packed.indexes.data(), packed.indexes.size()));
    stored->setAttributeFlag(list.flag, packed.flag);
}

// The list under test and its operations; public, since the case table drives them.
class AnnotationListTest : public ObjectsTest,
                           public ::testing::WithParamInterface<const AnnotationList*> {
public:
    const AnnotationList& list() const { return *GetParam(); }
    // Compares addresses, so the parameters have to be pointers to the two global objects and not
    // to copies of them.
    const AnnotationList& otherList() const {
        return GetParam() == &edgeList ? vertexList : edgeList;
    }
    Profile newProfile(const std::string& name) {
        return world->profiles()->create(ustr(name.c_str()), root());
    }

    void add(const Profile& p, const std::string& text, unsigned int index) {
        ((*p).*list().add)(ustr(text.c_str()), index);
    }
    void remove(const Profile& p, unsigned int index) { ((*p).*list().remove)(index); }
    void unset(const Profile& p) { ((*p).*list().unset)(); }
    // Texts and indexes keep their own lengths, which lets a case pass three indexes for two
    // texts.
    void set(const Profile& p, const Texts& texts, const std::vector<unsigned int>& indexes) {
        ((*p).*list().set)(textsOf(texts), ArrayPtr1<unsigned int>(indexes.data(), indexes.size()));
    }
    std::string one(const Profile& p, unsigned int index) {
        return utf8(((*p).*list().getOne)(index));
    }
    std::pair<Texts, std::vector<unsigned int>> whole(const Profile& p) {
        // Both outputs start with a leftover entry, so a read that appends, or that leaves its
        // arguments alone when the list is empty, shows up in the comparison.
        OLVSequence<UnicodeString> texts{ustr("left over")};
        ArrayPtr1<unsigned int> indexes{99};
        ((*p).*list().get)(texts, indexes);
        return {utf8(texts), values(indexes)};
    }
};

// One row of the table: the steps run on a new profile and the other fields are the expected
// outcome. The stored form serves twice, since its indexes are also the expected answer of the
// whole-list read and its flag that of isSet.
struct PackingCase {
    const char* name;
    // Receives the fixture, so the same steps drive whichever list is the current parameter.
    std::function<void(AnnotationListTest&, const Profile&)> steps;
    PackedList stored;
    Texts texts;                                           // what the whole-list read answers
    std::vector<std::pair<unsigned int, std::string>> one; // single lookups and their answers
};

// Has to stay above packingCases, which copies it while being initialized; globals of one source
// file are initialized in the order of their definitions.
const std::string smiley = "\xF0\x9F\x98\x80"; // outside the Basic Multilingual Plane: two units

// An empty stored form {} also expects a clear flag, as for a list that was unset. An empty list
// that was set is written {"", {}, {}, {}, true} instead.
const std::vector<PackingCase> packingCases = {
    {"a new list", [](auto&, auto&) {}, {}, {}, {{0, ""}, {7, ""}}},
    {"removal from a new list", [](auto& t, auto& p) { t.remove(p, 7); }, {}, {}, {{7, ""}}},
    {"two additions",
     [](auto& t, auto& p) {
         // "cde" starts at offset 2, after the two units of "ab". Annotations keep the order in
         // which they were added, so index 7 stays ahead of index 3.
         t.add(p, "ab", 7);
         t.add(p, "cde", 3);
     },
     {"abcde", {0, 2}, {2, 3}, {7, 3}, true},
     {"ab", "cde"},
     {{3, "cde"}, {7, "ab"}, {4, ""}}},
    {"an index given twice answers the first",
     [](auto& t, auto& p) {
         // A repeated index is stored again and not replaced. The lookup of 5 answers the earlier
         // entry, "A".
         t.add(p, "A", 5);
         t.add(p, "Bb", 5);
     },
     {"ABb", {0, 1}, {1, 2}, {5, 5}, true},
     {"A", "Bb"},
     {{5, "A"}}},
    {"an index given twice removes the first",
     [](auto& t, auto& p) {
         // One removal takes out one entry: "A" goes, "Bb" moves from offset 1 to 0 and becomes
         // the answer for index 5.
         t.add(p, "A", 5);
         t.add(p, "Bb", 5);
         t.remove(p, 5);
     },
     {"Bb", {0}, {2}, {5}, true},
     {"Bb"},
     {{5, "Bb"}}},
    {"removing the middle of three recomputes the offsets",
     [](auto& t, auto& p) {
         // Cutting out "two" shortens the string by three units, so "three" moves from offset 6 to
         // 3.
         t.add(p, "one", 1);
         t.add(p, "two", 2);
         t.add(p, "three", 3);
         t.remove(p, 2);
     },
     {"onethree", {0, 3}, {3, 5}, {1, 3}, true},
     {"one", "three"},
     {{1, "one"}, {2, ""}, {3, "three"}}},
    {"removing the only annotation empties the list",
     [](auto& t, auto& p) {
         // Taking out the last annotation clears the flag too, so the result equals an unset list
         // and not an empty one that is set.
         t.add(p, "x", 1);
         t.remove(p, 1);
     },
     {},
     {},
     {{1, ""}}},
    {"removing an index no annotation has",
     [](auto& t, auto& p) {
         // A miss raises nothing and leaves the list and its flag as they were.
         t.add(p, "x", 1);
         t.remove(p, 9);
     },
     {"x", {0}, {1}, {1}, true},
     {"x"},
     {{1, "x"}}},
    {"setting an empty list sets it",
     [](auto& t, auto& p) { t.set(p, {}, {}); },
     {"", {}, {}, {}, true},
     {},
     {}},
    {"a list set whole grows by additions",
     [](auto& t, auto& p) {
         // The empty text takes no room, so it and "c" both start at offset 2, with lengths 0 and
         // 1. The addition goes on at 3, the end of the joined string.
         t.set(p, {"ab", "", "c"}, {4, 5, 6});
         t.add(p, "de", 7);
     },
     {"abcde", {0, 2, 2, 3}, {2, 0, 1, 2}, {4, 5, 6, 7}, true},
     {"ab", "", "c", "de"},
     {{5, ""}, {6, "c"}, {7, "de"}}},
    {"a character outside the BMP counts two units",
     [](auto& t, auto& p) {
         // "a", two units for the smiley and "b" make 4 units, so "c" starts at offset 4, although
         // the same text has 3 characters and 6 bytes in UTF-8.
         t.add(p, "a" + smiley + "b", 1);
         t.add(p, "c", 2);
     },
     {"a" + smiley + "bc", {0, 4}, {4, 1}, {1, 2}, true},
     {"a" + smiley + "b", "c"},
     {{1, "a" + smiley + "b"}, {2, "c"}}},
    {"unset empties the list",
     [](auto& t, auto& p) {
         // Unset has to empty the string and the arrays as well as clear the flag.
         t.add(p, "x", 1);
         t.unset(p);
     },
     {},
     {},
     {{1, ""}}},
    {"more indexes than texts are stored as given",
     [](auto& t, auto& p) {
         // The third index has no offset or length. It is kept and returned among the indexes, but
         // a lookup of 3 answers an empty text.
         t.set(p, {"a", "b"}, {1, 2, 3});
     },
     {"ab", {0, 1}, {1, 1}, {1, 2, 3}, true},
     {"a", "b"},
     {{2, "b"}, {3, ""}}},
    {"removing an index past the texts removes the index only",
     [](auto& t, auto& p) {
         // Index 3 is at position 2, past the two texts, so the index array shrinks and the rest
         // stays.
         t.set(p, {"a", "b"}, {1, 2, 3});
         t.remove(p, 3);
     },
     {"ab", {0, 1}, {1, 1}, {1, 2}, true},
     {"a", "b"},
     {{1, "a"}, {2, "b"}}},
    {"removing an index within the texts when indexes are more",
     [](auto& t, auto& p) {
         // Index 1 is at position 0, which has a text, so string, offsets and lengths lose an
         // entry too. Index 2 then still pairs with "b", and 3 still has no text.
         t.set(p, {"a", "b"}, {1, 2, 3});
         t.remove(p, 1);
     },
     {"b", {0}, {1}, {2, 3}, true},
     {"b"},
     {{2, "b"}, {3, ""}}},
    {"removing the only index of several texts empties the list",
     [](auto& t, auto& p) {
         // Here the texts outnumber the indexes. When the last index goes, "b" and "c", which had
         // no index, go with it and the flag is cleared.
         t.set(p, {"a", "b", "c"}, {9});
         t.remove(p, 9);
     },
     {},
     {},
     {{9, ""}}},
    {"arrays of other lengths written by another party",
     [](auto& t, auto& p) {
         // A text needs both an offset and a length. The third offset has no length, so "ab" and
         // "cd" come back and the trailing "ef" belongs to no text.
         writeStoredList(p, t.list(), {"abcdef", {0, 2, 4}, {2, 2}, {1, 2, 3}, true});
     },
     {"abcdef", {0, 2, 4}, {2, 2}, {1, 2, 3}, true},
     {"ab", "cd"},
     {{1, "ab"}, {2, "cd"}, {3, ""}}},
    {"removing past shorter stored arrays removes the index only",
     [](auto& t, auto& p) {
         // Position 2 has an offset but no length and so counts as past the texts: the third
         // offset and "ef" remain stored after the removal.
         writeStoredList(p, t.list(), {"abcdef", {0, 2, 4}, {2, 2}, {1, 2, 3}, true});
         t.remove(p, 3);
     },
     {"abcdef", {0, 2, 4}, {2, 2}, {1, 2}, true},
     {"ab", "cd"},
     {{1, "ab"}, {2, "cd"}}},
    {"ranges beyond the stored string are clipped",
     [](auto& t, auto& p) {
         // The string has 3 units. Offset 1 with length 5 is cut to the two units left, "bc", and
         // offset 10 lies past the end and gives an empty text. Reading leaves the stored arrays
         // uncorrected.
         writeStoredList(p, t.list(), {"abc", {1, 10}, {5, 2}, {1, 2}, true});
     },
     {"abc", {1, 10}, {5, 2}, {1, 2}, true},
     {"bc", ""},
     {{1, "bc"}, {2, ""}}},
};

TEST_P(AnnotationListTest, PacksAddsFindsAndRemovesAsThePackedLayoutSays) {
    int count = 0;
    for (const PackingCase& c : packingCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own profile, so no stored state carries over from the case before.
        const Profile profile = newProfile("P" + std::to_string(++count));
        c.steps(*this, profile);

        EXPECT_EQ(storedList(profile, list()), c.stored);
        EXPECT_EQ(((*profile).*list().isSet)(), c.stored.flag);
        const auto [texts, indexes] = whole(profile);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(indexes, c.stored.indexes);
        for (const auto& [index, text] : c.one)
            EXPECT_EQ(one(profile, index), text) << "index " << index;

        // The steps work on the list under test alone, so the other one must still look like a
        // list that was not written.
        EXPECT_EQ(storedList(profile, otherList()), PackedList{}) << "the other list was touched";
        EXPECT_FALSE(((*profile).*otherList().isSet)());
    }
}

TEST_P(AnnotationListTest, ReadsAndMisslessRemovalsWriteNothing) {
    const Profile profile = newProfile("P");
    add(profile, "x", 1);
    const std::uint64_t before = revision();
    // No annotation has index 2, so the removal must not even write the same arrays back.
    remove(profile, 2);
    one(profile, 1);
    one(profile, 2);
    whole(profile);
    ((*profile).*list().isSet)();
    EXPECT_EQ(revision(), before);
}

TEST_P(AnnotationListTest, TheOtherListKeepsItsAnnotationsAndFlag) {
    const Profile profile = newProfile("P");
    ((*profile).*otherList().add)(ustr("kept"), 4);
    // Taken with a text and a set flag in place, so wiping or overwriting would both show. The
    // list under test then goes through its four writing operations: set, add, remove and unset.
    const PackedList other = storedList(profile, otherList());

    set(profile, {"a", "b"}, {1, 2});
    add(profile, "c", 3);
    remove(profile, 1);
    ((*profile).*list().unset)();

    EXPECT_EQ(storedList(profile, otherList()), other);
    EXPECT_TRUE(((*profile).*otherList().isSet)());
    EXPECT_EQ(utf8(((*profile).*otherList().getOne)(4)), "kept");
}

#ifdef OLV_FAULT_INJECTION
// The writes of one operation are separate and made in a fixed order: a store failure part-way
// leaves the writes before it done and the flag unchanged.
TEST_P(AnnotationListTest, AFailurePartWayKeepsTheEarlierWritesAndLeavesTheFlag) {
    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas must capture nothing and get the fixture as an
        // argument. This step runs before a failure is armed.
        void (*prepare)(AnnotationListTest& t, const Profile& p);
        void (*operation)(AnnotationListTest& t, const Profile& p);
        std::vector<PackedList> states; // after each write in turn, the flag step last
    };
    // The expected order of writes is string, offsets, lengths, indexes, flag. Each row starts
    // with the state before the operation, and each later state differs from the one before it in
    // one field.
    const Case cases[] = {
        {"add one",
         [](auto&, auto&) {},
         [](auto& t, auto& p) { t.add(p, "ab", 7); },
         {{},
          {"ab", {}, {}, {}, false},
          {"ab", {0}, {}, {}, false},
          {"ab", {0}, {2}, {}, false},
          {"ab", {0}, {2}, {7}, false},
          {"ab", {0}, {2}, {7}, true}}},
        {"set whole",
         [](auto&, auto&) {},
         [](auto& t, auto& p) {
             t.set(p, {"a", "bc"}, {1, 2});
         },
         {{},
          {"abc", {}, {}, {}, false},
          {"abc", {0, 1}, {}, {}, false},
          {"abc", {0, 1}, {1, 2}, {}, false},
          {"abc", {0, 1}, {1, 2}, {1, 2}, false},
          {"abc", {0, 1}, {1, 2}, {1, 2}, true}}},
        {"remove one of three",
         [](auto& t, auto& p) {
             // Removing index 2 drops "bc": the string is written first, then offsets {0, 1},
             // lengths {1, 1} and indexes {1, 3}. The flag stays set throughout, so this row has
             // five states and the others six.
             t.set(p, {"a", "bc", "d"}, {1, 2, 3});
         },
         [](auto& t, auto& p) { t.remove(p, 2); },
         {{"abcd", {0, 1, 3}, {1, 2, 1}, {1, 2, 3}, true},
          {"ad", {0, 1, 3}, {1, 2, 1}, {1, 2, 3}, true},
          {"ad", {0, 1}, {1, 2, 1}, {1, 2, 3}, true},
          {"ad", {0, 1}, {1, 1}, {1, 2, 3}, true},
          {"ad", {0, 1}, {1, 1}, {1, 3}, true}}},
    };
    int profiles = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool succeeded = false;
        // Moves the failure one store call further each round, until the operation gets through.
        // The check after the loop fails if no round up to n = 199 did.
        for (std::int64_t n = 1; n < 200 && !succeeded; ++n) {
            SCOPED_TRACE("failing store call " + std::to_string(n));
            // A stopped operation leaves its profile half written, so the next round needs a new
            // one.
            const Profile profile = newProfile("P" + std::to_string(++profiles));
            c.prepare(*this, profile);
            FaultInjection::failCallAt(n);
            const Raised raised = raisedBy([&] { c.operation(*this, profile); });
            // Disarmed before the state is read. In the last round the failure has not struck yet
            // and could otherwise hit a later call.
            FaultInjection::reset();
            const PackedList state = storedList(profile, list());
            succeeded = raised.kind == Raised::Kind::Nothing;
            if (succeeded) {
                // With no failure met, the operation must have reached the end of its row.
                EXPECT_EQ(state, c.states.back());
                break;
            }
            EXPECT_EQ(raised.kind, Raised::Kind::EOMError) << raised.text;
            // Which store call belongs to which write is not assumed; the state just has to be one
            // that lies between two writes of the row.
            EXPECT_NE(std::find(c.states.begin(), c.states.end(), state), c.states.end())
                << "not a state between the writes: " << state;
        }
        EXPECT_TRUE(succeeded);
    }
}
#endif

// The list's name becomes the last part of the test name, as in
// Lists/AnnotationListTest.<test>/Edge.
INSTANTIATE_TEST_SUITE_P(Lists, AnnotationListTest, ::testing::Values(&edgeList, &vertexList),
                         [](const auto& info) { return std::string(info.param->name); });

using ProfileTest = ObjectsTest;

TEST_F(ProfileTest, DescriptionAndPersistentIdKeepTheirTextsAndFlags) {
    // The two texts behave alike but differ in type: the description is a UnicodeString, the
    // persistent id a std::string. The set and get functions level this out, so one loop checks
    // both.
    struct Piece {
        const char* name;
        const char16_t* attribute;
        std::uint8_t flag;
        std::function<void(const Profile&, const std::string&)> set;
        std::function<std::string(const Profile&)> get;
        bool (IEOMProfile1DInterface::*isSet)();
        void (IEOMProfile1DInterface::*unset)();
    };
    const Piece pieces[] = {
        {"description", u"Description", 1,
         [](const Profile& p, const std::string& text) { p->setDescription(ustr(text.c_str())); },
         [](const Profile& p) { return utf8(p->getDescription()); },
         &IEOMProfile1DInterface::isDescriptionSet, &IEOMProfile1DInterface::unsetDescription},
        {"persistent id", u"PersistentId", 2,
         [](const Profile& p, const std::string& text) { p->setPersistentId(text); },
         [](const Profile& p) { return p->getPersistentId(); },
         &IEOMProfile1DInterface::isPersistentIdSet, &IEOMProfile1DInterface::unsetPersistentId},
    };
    int count = 0;
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.name);
        const Profile profile =
            world->profiles()->create(ustr(("P" + std::to_string(++count)).c_str()), root());
        EXPECT_EQ(piece.get(profile), "");
        EXPECT_FALSE(((*profile).*piece.isSet)());

        // The literal is split after \x9F because a hex escape takes in all hex digits that
        // follow, and the "e" would count as one.
        const std::string text = "Stra\xC3\x9F"
                                 "e " +
                                 smiley + " 42";
        piece.set(profile, text);
        EXPECT_EQ(piece.get(profile), text);
        // The persistent id is stored as a UnicodeString as well, although its methods use
        // std::string, so a single conversion to UTF-8 serves both.
        EXPECT_EQ(utf8(std::get<UnicodeString>(attributeOf(profile, piece.attribute))), text);
        EXPECT_TRUE(((*profile).*piece.isSet)());
        EXPECT_TRUE(storedOf(profile)->checkAttributeFlag(piece.flag));

        // The getter answers "" both for an empty text that was set and after unset; the flag is
        // what tells them apart.
        piece.set(profile, "");
        EXPECT_TRUE(((*profile).*piece.isSet)()) << "an empty text is still a set one";

        ((*profile).*piece.unset)();
        EXPECT_EQ(piece.get(profile), "");
        EXPECT_FALSE(((*profile).*piece.isSet)());
        EXPECT_FALSE(storedOf(profile)->checkAttributeFlag(piece.flag));
    }
}

TEST_F(ProfileTest, ANewProfileHasNothingSet) {
    const Profile profile = world->profiles()->create(ustr("P"), root());
    EXPECT_FALSE(profile->isDescriptionSet());
    EXPECT_FALSE(profile->isPersistentIdSet());
    EXPECT_FALSE(profile->isEdgeAnnotationsSet());
    EXPECT_FALSE(profile->isVertexAnnotationsSet());
    // Counts the stored flags themselves, which also catches one that none of the four questions
    // above reads.
    EXPECT_EQ(storedOf(profile)->attributeFlags().count(), 0u);
}

} // namespace
} // namespace objects_test
