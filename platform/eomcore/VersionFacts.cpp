/*
 * Answers version queries from one constant table of key and value pairs. versionFact handles the
 * two composite keys itself and passes any other key to factValue, a linear search whose empty
 * result for an unknown key becomes an empty string.
 */
#include "VersionFacts.h"

#include "olv/eom/core/CoreVocabulary.h"

#include <array>

namespace OLV::EOM::Core {
namespace {

struct Fact {
    std::string_view key;
    std::string_view value;
};

// In the order the "?" key lists them.
constexpr std::array<Fact, 9> facts{{
    {"BuildDate", "12/22/2026"},
    {"BuildTime", "12:00:00"},
    {"KernelMajorVersion", "24"},
    {"KernelMinorVersion", "8"},
    {"Platform", "linux"},
    {"Name", coreServiceName},
    {"MajorVersion", majorVersion},
    {"MinorVersion", minorVersion},
    {"BuildNumber", "0"},
}};

std::string_view factValue(std::string_view key) {
    for (const Fact& fact : facts)
        if (fact.key == key)
            return fact.value;
    return {};
}

} // namespace

std::string versionFact(std::string_view key) {
    if (key == "?") {
        std::string keys;
        // The separator goes before each key but the first. The composite keys are not in the
        // table, so this list does not name them.
        for (const Fact& fact : facts)
            keys.append(keys.empty() ? "" : ",").append(fact.key);
        return keys;
    }
    if (key == "VersionNumbers") {
        std::string numbers;
        // Looked up by key, so the order of the table does not matter; the result is "10,0,24,8".
        for (std::string_view part :
             {"MajorVersion", "MinorVersion", "KernelMajorVersion", "KernelMinorVersion"})
            numbers.append(numbers.empty() ? "" : ",").append(factValue(part));
        return numbers;
    }
    return std::string(factValue(key));
}

} // namespace OLV::EOM::Core
