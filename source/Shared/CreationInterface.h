// How the component's own code reaches the create operations: the service access it was built
// with is always one of the component's service objects, which offers
// OLVISharedAdapterServiceAccess beside OLVIServiceAccess.
#pragma once

#include "olv/shared/SharedInterfaces.h"

#include <cstdint>

namespace OLV::EOM {

// Codes of the EOMExceptions the component raises itself.
inline constexpr std::int32_t SHARED_ERROR_FOREIGN_SERVICE_ACCESS =
    3001;                                                            // not a service object of ours
inline constexpr std::int32_t SHARED_ERROR_NO_OBJECT_FACTORY = 3002; // a manager without the core

// The create operations of `serviceAccess`; raises an EOMException for a service access that is
// not a service object of this component.
OLVISharedAdapterServiceAccess& creationInterfaceOf(OLVIServiceAccess* serviceAccess);

} // namespace OLV::EOM
