// GeneralizedPoint: a point of a model given by a vertex, a mesh node id (optionally with its
// mesh body), explicit coordinates or coordinates to be located automatically. The kind, kept in
// "Type" and mirrored in cachedType, decides which operations are allowed.
#pragma once

#include "olv/eom/EOMObject.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>
#include <string>

namespace OLV::EOM {

class GeneralizedPoint : public EOMDynamicObject {
public:
    GeneralizedPoint(OLVIServiceAccess* serviceAccess,
                     const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                     const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                     ConstructOption option);
    ~GeneralizedPoint() override;

#define SHARED_STRING_PARAM const std::string&
#define SHARED_OP(position, result, name, params, args) result name params;
#include "olv/shared/GeneralizedPointOperations.def"
#undef SHARED_OP
#undef SHARED_STRING_PARAM

    // The point's own reference rules: index 0 is "Vertex", index 1 is "MeshBody". Hides the
    // base operation; the point's tie calls this one.
    void updateReference(OLVSmartPointer<IPersistentObjectInterface> reference,
                         std::uint64_t referenceIndex, bool set);

    // The kind as this object knows it; every rule tests it, never the stored "Type".
    std::int32_t cachedType;
};

} // namespace OLV::EOM
