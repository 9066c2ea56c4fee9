/*
 * Scans the version table in order and returns the first exactly matching entry's value as a new
 * string.
 */
#include "VersionFacts.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

std::string versionFact(std::string_view key) {
    for (const VersionFact& fact : versionFacts)
        if (fact.key == key)
            return std::string(fact.value);
    return std::string();
}

} // namespace OLV::EOM
