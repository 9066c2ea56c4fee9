/*
 * Answers the three name queries for profiles from the vocabulary constants, while the
 * SharedObjectManager base does the creating, opening and wrapping with the profile traits.
 */
#include "Profile1DManager.h"

#include "NameConstants.h"
#include "SharedTypeNames.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

Profile1DManager::~Profile1DManager() = default;

UnicodeString Profile1DManager::getObjectTypeName() {
    return Vocabulary::TypeName_Profile1D;
}
UnicodeString Profile1DManager::getManagerInterfaceName() {
    return Vocabulary::ManagerInterfaceName_Profile1D;
}
UnicodeString Profile1DManager::getObjectInterfaceName() {
    return Vocabulary::InterfaceName_Profile1D;
}

} // namespace OLV::EOM
