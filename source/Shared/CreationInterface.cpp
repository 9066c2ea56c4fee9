/*
 * Reaches the create operations by a run-time cast across the object's interfaces; a null service
 * access fails the cast and raises the same exception as a foreign one.
 */
#include "CreationInterface.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

OLVISharedAdapterServiceAccess& creationInterfaceOf(OLVIServiceAccess* serviceAccess) {
    auto* creation = dynamic_cast<OLVISharedAdapterServiceAccess*>(serviceAccess);
    if (!creation)
        throwEOMError(SHARED_ERROR_FOREIGN_SERVICE_ACCESS,
                      "The service access is not a service object of the SharedAdapter component, "
                      "so it offers "
                      "no create operations");
    return *creation;
}

} // namespace OLV::EOM
