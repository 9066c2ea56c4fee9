/*
 * Holds the parts of SharedObjectManager that do not depend on its traits: the container type name
 * for placed objects and the error raised when a manager has no object factory.
 */
#include "SharedObjectManager.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"
#include "olv/kernel/StringUtility.h"

namespace OLV::EOM::detail {

const UnicodeString& genericContainerType() {
    return Vocabulary::StoredType_GenericContainer;
}

void throwNoObjectFactory(const UnicodeString& objectTypeName) {
    // Converted first because the message is joined from narrow string literals.
    const std::string type =
        StringUtility::baseStringUtilityInstance_24_8().stringFromUString(objectTypeName, true);
    throwEOMError(SHARED_ERROR_NO_OBJECT_FACTORY,
                  "The manager of \"" + type +
                      "\" objects has no object factory: the object-model core service "
                      "\"OLV.EOM.EOMCore\" was not available when its object service was built");
}

} // namespace OLV::EOM::detail
