/*
 * Checks the conversions between UTF-8 and UTF-16, above all on malformed input. Bytes that cannot
 * be decoded become U+FFFD, while unpaired surrogates are replaced or dropped as the flag says.
 * The tables give the exact units expected, and a sweep over two-byte inputs then checks that
 * converted text no longer changes.
 */
#include "olv/kernel/StringUtility.h"

#include <gtest/gtest.h>

namespace OLV {
namespace {

using StringUtility::baseStringUtilityInstance_24_8;

// Passes the length explicitly, so a zero unit inside the text does not end it.
std::u16string unitsOf(const UnicodeString& text) {
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

UnicodeString fromUnits(const std::u16string& units) {
    return UnicodeString(units.data(), static_cast<std::int32_t>(units.size()));
}

TEST(StringUtility, Utf8ToUtf16ReplacesMalformedInput) {
    // A broken but valid start of a sequence gives one U+FFFD, as f0 9f 98 before x does. An
    // encoded surrogate, ed a0 80, gives three, since a0 may not follow ed. Stra\xc3\x9f is split
    // from its e, which would otherwise be read as another hex digit.
    const std::pair<std::string, std::u16string> cases[] = {
        {"Stra\xc3\x9f"
         "e",
         u"Stra\u00dfe"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xff", u"\uFFFD"},
        {"a\xc3", u"a\uFFFD"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xf0\x9f\x98"
         "x",
         u"\uFFFDx"},
        {"", u""},
    };
    const auto& su = baseStringUtilityInstance_24_8();
    for (const auto& [utf8, utf16] : cases)
        EXPECT_EQ(unitsOf(su.ustringFromString(utf8)), utf16) << testing::PrintToString(utf8);
}

TEST(StringUtility, Utf16ToUtf8ReplacesOrDropsUnpairedSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string replaced;
        std::string dropped;
    };
    // dc00 followed by d800 is in the wrong order, so both are unpaired: two replacements, or
    // nothing when dropped.
    const Case cases[] = {
        {u"Stra\u00dfe",
         "Stra\xc3\x9f"
         "e",
         "Stra\xc3\x9f"
         "e"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
        {u"\U0001F600", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {std::u16string{u'a', 0xD800, u'b'},
         "a\xef\xbf\xbd"
         "b",
         "ab"},
        {std::u16string{0xDC00, 0xD800}, "\xef\xbf\xbd\xef\xbf\xbd", ""},
        {std::u16string{u'x', 0xDBFF}, "x\xef\xbf\xbd", "x"},
    };
    const auto& su = baseStringUtilityInstance_24_8();
    for (const Case& c : cases) {
        const UnicodeString text = fromUnits(c.utf16);
        EXPECT_EQ(su.stringFromUString(text, true), c.replaced);
        EXPECT_EQ(su.stringFromUString(text, false), c.dropped);
    }
    UnicodeString bogus;
    bogus.setToBogus();
    EXPECT_EQ(su.stringFromUString(bogus, true), "");
}

// Every two-byte input converts, and what comes back is stable well-formed text.
TEST(StringUtility, EveryTwoByteInputRoundTripsAfterReplacement) {
    const auto& su = baseStringUtilityInstance_24_8();
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string input{static_cast<char>(a), static_cast<char>(b)};
            const UnicodeString once = su.ustringFromString(input);
            const std::string back = su.stringFromUString(once, true);
            // back may differ from input, but from there on nothing may change: ff becomes U+FFFD,
            // then ef bf bd, then U+FFFD again.
            ASSERT_EQ(su.ustringFromString(back), once) << a << " " << b;
            ASSERT_EQ(su.stringFromUString(su.ustringFromString(back), true), back);
        }
    }
}

} // namespace
} // namespace OLV
