// Profile1DContainerManager: the manager of the profile container objects,
// "Shared::Profile1DContainer".
#pragma once

#include "SharedObjectManager.h"

namespace OLV::EOM {

struct Profile1DContainerManagerTraits {
    using ObjectInterface = IEOMProfile1DContainerInterface;
    static constexpr auto createServiceObject =
        &OLVISharedAdapterServiceAccess::createProfile1DContainer;
    // Selects the createExtendedCore and wrapExtendedCore branches at compile time. It has to
    // agree with Profile1DContainer, which derives from EOMExtendedCoreObject.
    static constexpr bool extendedCore = true;
    // With false, create hands over noText() as the container type instead of the generic
    // container's name.
    static constexpr bool placeInContainer = false;
};

class Profile1DContainerManager final
    : public SharedObjectManager<Profile1DContainerManagerTraits> {
public:
    using SharedObjectManager::SharedObjectManager;
    ~Profile1DContainerManager() override;

    UnicodeString getObjectTypeName() override;
    UnicodeString getManagerInterfaceName() override;
    UnicodeString getObjectInterfaceName() override;
};

} // namespace OLV::EOM
