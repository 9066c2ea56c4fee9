// RealRealTableManager: the manager of the real-real table objects, "Shared::RealRealTable".
#pragma once

#include "SharedObjectManager.h"

namespace OLV::EOM {

struct RealRealTableManagerTraits {
    using ObjectInterface = IEOMRealRealTableInterface;
    static constexpr auto createServiceObject =
        &OLVISharedAdapterServiceAccess::createRealRealTable;
    // Must match the base class of RealRealTable, EOMDynamicObject: false leads create and wrap to
    // createDPO and wrapDPO.
    static constexpr bool extendedCore = false;
    // A new table is not put into a generic container, so create passes noText() where the profile
    // manager passes a container type.
    static constexpr bool placeInContainer = false;
};

class RealRealTableManager final : public SharedObjectManager<RealRealTableManagerTraits> {
public:
    using SharedObjectManager::SharedObjectManager;
    ~RealRealTableManager() override;

    UnicodeString getObjectTypeName() override;
    UnicodeString getManagerInterfaceName() override;
    UnicodeString getObjectInterfaceName() override;
};

} // namespace OLV::EOM
