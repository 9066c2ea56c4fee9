// Profile1D: a one-dimensional profile with a description, a persistent id and lists of edge
// and vertex annotations, each list packed into a string with offsets, lengths and indexes.
#pragma once

#include "olv/eom/EOMObject.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>
#include <string>

namespace OLV::EOM {

class Profile1D : public EOMDynamicObject {
public:
    Profile1D(OLVIServiceAccess* serviceAccess,
              const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
              const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
              ConstructOption option);
    ~Profile1D() override;

#define SHARED_STRING_PARAM const std::string&
#define SHARED_OP(position, result, name, params, args) result name params;
#include "olv/shared/Profile1DOperations.def"
#undef SHARED_OP
#undef SHARED_STRING_PARAM
};

} // namespace OLV::EOM
