/*
 * Answers the generalized point manager's three name queries from constants of the shared
 * vocabulary, returned by value, so a caller that changes its result leaves the constant as it
 * was.
 */
#include "GeneralizedPointManager.h"

#include "NameConstants.h"
#include "SharedTypeNames.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

GeneralizedPointManager::~GeneralizedPointManager() = default;

UnicodeString GeneralizedPointManager::getObjectTypeName() {
    return Vocabulary::TypeName_GeneralizedPoint;
}
UnicodeString GeneralizedPointManager::getManagerInterfaceName() {
    return Vocabulary::ManagerInterfaceName_GeneralizedPoint;
}
UnicodeString GeneralizedPointManager::getObjectInterfaceName() {
    return Vocabulary::InterfaceName_GeneralizedPoint;
}

} // namespace OLV::EOM
