/*
 * Checks the parser that turns a comma-separated key=value text into ordered pairs. A text is
 * taken whole or not at all: one bad option yields no pairs and a message with its position,
 * counted from 1, and its text.
 */
#include "olv/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace OLV {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ServiceOptions, ValidTexts) {
    // An option is split at its first '=', so b=x=y has the value x=y. A value may be empty.
    const std::pair<std::string, Pairs> cases[] = {
        {"", {}},
        {"#=OLV_EOM_SharedAdapter_10_0_ServiceTable",
         {{"#", "OLV_EOM_SharedAdapter_10_0_ServiceTable"}}},
        {"a=1,b=2", {{"a", "1"}, {"b", "2"}}},
        {"a=,b=x=y", {{"a", ""}, {"b", "x=y"}}},
        {"mode=fast,serviceTable=T", {{"mode", "fast"}, {"serviceTable", "T"}}},
    };
    for (const auto& [text, expected] : cases) {
        // Starts non-empty to show that a successful parse clears it.
        std::string error = "stale";
        EXPECT_EQ(parseServiceOptions(text, &error), expected) << text;
        EXPECT_EQ(error, "") << text;
    }
}

TEST(ServiceOptions, MalformedTextsAreRejectedWhole) {
    const std::pair<std::string, std::string> cases[] = {
        {"a", "option 1 \"a\" has no '='"},       {"=1", "option 1 \"=1\" has an empty key"},
        {"a=1,,b=2", "option 2 \"\" has no '='"}, {"a=1,", "option 2 \"\" has no '='"},
        {"a=1,b", "option 2 \"b\" has no '='"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_TRUE(parseServiceOptions(text, &error).empty()) << text;
        EXPECT_EQ(error, message) << text;
    }
}

TEST(ServiceOptions, MegabyteText) {
    std::string text;
    std::size_t pairs = 0;
    while (text.size() < (1u << 20)) {
        // The comma precedes all pairs but the first, since a trailing one would add an empty,
        // malformed option.
        text += (pairs ? "," : "") + ("key" + std::to_string(pairs) + "=value");
        ++pairs;
    }
    const Pairs parsed = parseServiceOptions(text);
    ASSERT_EQ(parsed.size(), pairs);
    EXPECT_EQ(parsed.back().first, "key" + std::to_string(pairs - 1));

    std::string error;
    // The added option has no '='. Its message must quote a shortened text: a megabyte of x stays
    // under 200 characters.
    EXPECT_TRUE(parseServiceOptions(text + "," + std::string(1 << 20, 'x'), &error).empty());
    EXPECT_EQ(error.find("option " + std::to_string(pairs + 1) + " \"xxx"), 0u);
    EXPECT_LT(error.size(), 200u);
}

} // namespace
} // namespace OLV
