/*
 * Splits a comma-separated text of key=value options into pairs in their written order. It is all
 * or nothing: the first malformed pair ends the parse with an empty list and, when the caller
 * passed an error string, a message giving its position counted from 1. Empty input also gives an
 * empty list, so the error string is what tells the two apart.
 */
#include "olv/kernel/Kernel.h"

#include <string_view>

namespace OLV {
namespace {

// The offending pair as shown in an error: quoted, and cut short when it is long.
std::string quoted(std::string_view pair) {
    constexpr std::size_t shown = 60;
    if (pair.size() <= shown)
        return "\"" + std::string(pair) + "\"";
    return "\"" + std::string(pair.substr(0, shown)) + "...\"";
}

} // namespace

std::vector<std::pair<std::string, std::string>> parseServiceOptions(const std::string& options,
                                                                     std::string* error) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (error)
        error->clear();
    const std::string_view text(options);
    std::size_t start = 0;
    // The <= makes a trailing comma an error: for "a=1," start becomes 4, equal to the size, and
    // option 2 is an empty pair without '='.
    for (std::size_t index = 1; start <= text.size() && !text.empty(); ++index) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        const char* problem = equals == std::string_view::npos ? "has no '='"
                              : equals == 0                    ? "has an empty key"
                                                               : nullptr;
        if (problem) {
            if (error)
                *error = "option " + std::to_string(index) + " " + quoted(pair) + " " + problem;
            return {};
        }
        // The first '=' splits, so "a=b=c" gives key a and value b=c; an empty value is accepted
        // and repeated keys are all kept.
        pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        start = end + 1;
    }
    return pairs;
}

} // namespace OLV
