/*
 * Answers the three name queries for profile containers from the vocabulary constants; create,
 * open and wrap come from the SharedObjectManager base, which also puts the type name into its
 * missing-factory error.
 */
#include "Profile1DContainerManager.h"

#include "NameConstants.h"
#include "SharedTypeNames.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

Profile1DContainerManager::~Profile1DContainerManager() = default;

UnicodeString Profile1DContainerManager::getObjectTypeName() {
    return Vocabulary::TypeName_Profile1DContainer;
}
UnicodeString Profile1DContainerManager::getManagerInterfaceName() {
    return Vocabulary::ManagerInterfaceName_Profile1DContainer;
}
UnicodeString Profile1DContainerManager::getObjectInterfaceName() {
    return Vocabulary::InterfaceName_Profile1DContainer;
}

} // namespace OLV::EOM
