// Profile1DManager: the manager of the one-dimensional profile objects, "Shared::Profile1D".
#pragma once

#include "SharedObjectManager.h"

namespace OLV::EOM {

struct Profile1DManagerTraits {
    using ObjectInterface = IEOMProfile1DInterface;
    static constexpr auto createServiceObject = &OLVISharedAdapterServiceAccess::createProfile1D;
    // Profile1D derives from EOMDynamicObject, so create and wrap take the createDPO and wrapDPO
    // branches.
    static constexpr bool extendedCore = false;
    // This one value drives two arguments of createDPO: the placement flag and the container type,
    // here genericContainerType(), so the two cannot disagree.
    static constexpr bool placeInContainer = true;
};

class Profile1DManager final : public SharedObjectManager<Profile1DManagerTraits> {
public:
    using SharedObjectManager::SharedObjectManager;
    ~Profile1DManager() override;

    UnicodeString getObjectTypeName() override;
    UnicodeString getManagerInterfaceName() override;
    UnicodeString getObjectInterfaceName() override;
};

} // namespace OLV::EOM
