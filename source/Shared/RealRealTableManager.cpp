/*
 * Answers the three name queries for real-real tables from the vocabulary constants, leaving
 * object creation, opening and wrapping to the SharedObjectManager base and its traits.
 */
#include "RealRealTableManager.h"

#include "NameConstants.h"
#include "SharedTypeNames.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

RealRealTableManager::~RealRealTableManager() = default;

UnicodeString RealRealTableManager::getObjectTypeName() {
    return Vocabulary::TypeName_RealRealTable;
}
UnicodeString RealRealTableManager::getManagerInterfaceName() {
    return Vocabulary::ManagerInterfaceName_RealRealTable;
}
UnicodeString RealRealTableManager::getObjectInterfaceName() {
    return Vocabulary::InterfaceName_RealRealTable;
}

} // namespace OLV::EOM
