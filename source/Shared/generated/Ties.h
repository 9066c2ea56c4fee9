// The component's eight ties: for each of the four types, its object service object and its
// manager service object, made from one row of the table below.
//
//   OLVIService made = serviceAccess->createRealRealTable(manager, stored, Created);
//   // made holds a RealRealTableTie, which owns a RealRealTable
#pragma once

#include "GeneralizedPointManager.h"
#include "Profile1DContainerManager.h"
#include "Profile1DManager.h"
#include "RealRealTableManager.h"
#include "generated/SharedTies.h"

namespace OLV::EOM::generated {

// Every object interface derives from these; an object tie answers each of them with its
// typed object interface.
template <class... Further>
using CommonObjectInterfaces =
    InterfaceList<PersistenceFW::DbRepair::IObjectRepairInterface, IEOMDependenciesInterface,
                  IEOMObjectInterface, IEOMDynamicObjectInterface, Further...>;

// A compile-time row that is never instantiated: SharedObjectTie and SharedManagerTie read its
// aliases and names to choose their base parts, implementation class and service name. An entry of
// the wrong type is therefore reported where a tie is compiled, not here.
struct GeneralizedPointTypes {
    using Object = GeneralizedPoint;
    using ObjectInterface = IEOMGeneralizedPointInterface;
    // An alias template, because the operations part must know the tie that derives from it, and
    // the row cannot name that tie. ObjectTieBase supplies it, so SHARED_OP can cast this to the
    // tie and reach implementationObject().
    template <class Tie> using ObjectOperations = GeneralizedPointOperations<Tie>;
    using ObjectInterfaces = CommonObjectInterfaces<ObjectInterface>;
    // Returned by the object tie's getServiceName, which copies it into a new string.
    static constexpr const char* objectServiceName = "OLV.EOM.SharedAdapter:GeneralizedPoint";

    using Manager = GeneralizedPointManager;
    using ManagerInterface = IEOMGeneralizedPointManagerInterface;
    static constexpr const char* managerServiceName =
        "OLV.EOM.SharedAdapter:GeneralizedPointManager";
};

// This row's list matches five identifiers, the four common ones and its own; the
// Profile1DContainer row matches six.
struct Profile1DTypes {
    using Object = Profile1D;
    using ObjectInterface = IEOMProfile1DInterface;
    template <class Tie> using ObjectOperations = Profile1DOperations<Tie>;
    using ObjectInterfaces = CommonObjectInterfaces<ObjectInterface>;
    static constexpr const char* objectServiceName = "OLV.EOM.SharedAdapter:Profile1D";

    using Manager = Profile1DManager;
    using ManagerInterface = IEOMProfile1DManagerInterface;
    static constexpr const char* managerServiceName = "OLV.EOM.SharedAdapter:Profile1DManager";
};

// The one row with a further interface. A request for IEOMExtendedCoreObjectInterface that the
// implementation does not answer itself is met with the typed interface pointer. Nothing in
// InterfaceList checks that the typed interface derives from a listed one, so an unrelated entry
// would compile and hand out a pointer of the wrong type.
struct Profile1DContainerTypes {
    using Object = Profile1DContainer;
    using ObjectInterface = IEOMProfile1DContainerInterface;
    template <class Tie> using ObjectOperations = Profile1DContainerOperations<Tie>;
    using ObjectInterfaces =
        CommonObjectInterfaces<IEOMExtendedCoreObjectInterface, ObjectInterface>;
    static constexpr const char* objectServiceName = "OLV.EOM.SharedAdapter:Profile1DContainer";

    using Manager = Profile1DContainerManager;
    using ManagerInterface = IEOMProfile1DContainerManagerInterface;
    static constexpr const char* managerServiceName =
        "OLV.EOM.SharedAdapter:Profile1DContainerManager";
};

// Object and Manager must belong together, since one row feeds both the object tie and the manager
// tie.
struct RealRealTableTypes {
    using Object = RealRealTable;
    using ObjectInterface = IEOMRealRealTableInterface;
    template <class Tie> using ObjectOperations = RealRealTableOperations<Tie>;
    using ObjectInterfaces = CommonObjectInterfaces<ObjectInterface>;
    static constexpr const char* objectServiceName = "OLV.EOM.SharedAdapter:RealRealTable";

    using Manager = RealRealTableManager;
    using ManagerInterface = IEOMRealRealTableManagerInterface;
    static constexpr const char* managerServiceName = "OLV.EOM.SharedAdapter:RealRealTableManager";
};

using GeneralizedPointTie = SharedObjectTie<GeneralizedPointTypes>;
using GeneralizedPointManagerTie = SharedManagerTie<GeneralizedPointTypes>;
using Profile1DTie = SharedObjectTie<Profile1DTypes>;
using Profile1DManagerTie = SharedManagerTie<Profile1DTypes>;
using Profile1DContainerTie = SharedObjectTie<Profile1DContainerTypes>;
using Profile1DContainerManagerTie = SharedManagerTie<Profile1DContainerTypes>;
using RealRealTableTie = SharedObjectTie<RealRealTableTypes>;
using RealRealTableManagerTie = SharedManagerTie<RealRealTableTypes>;

// Each tie is instantiated once, in the unit of its type (<Type>Ties.cpp).
extern template class SharedObjectTie<GeneralizedPointTypes>;
// These declarations keep units that include this header from instantiating the ties themselves.
// Each needs exactly one matching definition in the program: without it the link fails. A further
// type needs a row, two aliases, two extern lines and a unit with both definitions.
extern template class SharedManagerTie<GeneralizedPointTypes>;
extern template class SharedObjectTie<Profile1DTypes>;
extern template class SharedManagerTie<Profile1DTypes>;
extern template class SharedObjectTie<Profile1DContainerTypes>;
extern template class SharedManagerTie<Profile1DContainerTypes>;
extern template class SharedObjectTie<RealRealTableTypes>;
extern template class SharedManagerTie<RealRealTableTypes>;

} // namespace OLV::EOM::generated
