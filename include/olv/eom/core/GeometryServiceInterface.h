// IEOMGeometryServiceInterface: makes the core's geometry objects in a model.
//
// A vertex geometry ("Part::Geometry", IEOMGeometryInterface) carries meshes, and each mesh
// carries mesh node ids and may be owned by a mesh body ("Part::MeshBody",
// IEOMMeshBodyInterface). Geometries and mesh bodies are object-model objects; a mesh is a
// stored object only, reached through its geometry (getCoreObject narrowed to
// IGeometryInterface, then getMeshes) or its mesh body.
//
//   auto geometry = OLV::narrowTo<OLV::EOM::IEOMGeometryServiceInterface>(core);
//   OLV::OLVIService root = OLV::asService(model->getRootObject());
//   auto vertex = geometry->createGeometry("V1", root);
//   auto body = geometry->createMeshBody("Body", root);
//   geometry->createMesh("M1", vertex, OLV::ArrayPtr1<std::int64_t>{42}, body);
//
// Errors are OLV::EOM::EOMExceptions; a refused call stores nothing.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ArrayPtr1.h"

#include <cstdint>

namespace OLV::EOM {

class IEOMGeometryServiceInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xdc97181672674422, 0xae369b707bbc3aeb};
    static constexpr const char* iname = "OLV.EOM.IEOMGeometryService";

    // A new vertex geometry named `name` under `parent` (an object-model object, a stored object
    // or a model, which means its root object). Names are unique per parent and type.
    virtual OLVSmartPointer<IEOMGeometryInterface> createGeometry(const UnicodeString& name,
                                                                  const OLVIService& parent) = 0;
    // A new mesh body named `name` under `parent`, owning no mesh yet.
    virtual OLVSmartPointer<IEOMMeshBodyInterface> createMeshBody(const UnicodeString& name,
                                                                  const OLVIService& parent) = 0;
    // A new mesh of `geometry` (stored under it) with the given node ids, owned by `owner`
    // when that is not empty. The owner must belong to the geometry's model.
    virtual OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface>
    createMesh(const UnicodeString& name, const OLVSmartPointer<IEOMGeometryInterface>& geometry,
               const ArrayPtr1<std::int64_t>& nodeIds,
               const OLVSmartPointer<IEOMMeshBodyInterface>& owner) = 0;

protected:
    ~IEOMGeometryServiceInterface() = default;
};

} // namespace OLV::EOM
