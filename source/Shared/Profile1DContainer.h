// Profile1DContainer: an extended core object over a generic container whose contents are
// profiles. It lists them, and takes one or all of them out.
#pragma once

#include "olv/eom/EOMObject.h"
#include "olv/shared/SharedInterfaces.h"

namespace OLV::EOM {

class Profile1DContainer : public EOMExtendedCoreObject {
public:
    Profile1DContainer(OLVIServiceAccess* serviceAccess,
                       const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                       const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                       ConstructOption option);
    ~Profile1DContainer() override;

#define SHARED_STRING_PARAM const std::string&
#define SHARED_OP(position, result, name, params, args) result name params;
#include "olv/shared/Profile1DContainerOperations.def"
#undef SHARED_OP
#undef SHARED_STRING_PARAM
};

} // namespace OLV::EOM
