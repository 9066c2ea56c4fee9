// GeneralizedPointManager: the manager of the generalized point objects,
// "Shared::GeneralizedPoint".
#pragma once

#include "SharedObjectManager.h"

namespace OLV::EOM {

// Compile-time settings passed to SharedObjectManager as its template argument; being types and
// constexpr values, they take no room in a manager object.
struct GeneralizedPointManagerTraits {
    using ObjectInterface = IEOMGeneralizedPointInterface;
    // The `auto` can deduce a type only while createGeneralizedPoint names a single function; an
    // added overload would need a cast here.
    static constexpr auto createServiceObject =
        &OLVISharedAdapterServiceAccess::createGeneralizedPoint;
    static constexpr bool extendedCore = false;
    static constexpr bool placeInContainer = true;
};

// Inherits the constructors of the base, so the class itself adds only the destructor and the
// three names.
class GeneralizedPointManager final : public SharedObjectManager<GeneralizedPointManagerTraits> {
public:
    using SharedObjectManager::SharedObjectManager;
    ~GeneralizedPointManager() override;

    UnicodeString getObjectTypeName() override;
    UnicodeString getManagerInterfaceName() override;
    UnicodeString getObjectInterfaceName() override;
};

} // namespace OLV::EOM
