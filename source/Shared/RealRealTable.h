// RealRealTable: two columns of real numbers, each with a unit. Nothing ties the columns to
// each other or to their units.
#pragma once

#include "olv/eom/EOMObject.h"
#include "olv/shared/SharedInterfaces.h"

namespace OLV::EOM {

class RealRealTable : public EOMDynamicObject {
public:
    RealRealTable(OLVIServiceAccess* serviceAccess,
                  const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                  const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                  ConstructOption option);
    ~RealRealTable() override;

#define SHARED_STRING_PARAM const std::string&
#define SHARED_OP(position, result, name, params, args) result name params;
#include "olv/shared/RealRealTableOperations.def"
#undef SHARED_OP
#undef SHARED_STRING_PARAM
};

} // namespace OLV::EOM
