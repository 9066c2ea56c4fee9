/*
 * Creates one stored mesh under a geometry and links it to its node ids and, if given, to an
 * owning mesh body. createMesh first resolves the geometry and owner wrappers to their stored and
 * core objects and tests the owner, then has the ModelStore create the object and fills it in.
 * Each of the later calls goes through check, which turns a failed result into an exception, so a
 * step runs only after the ones before it succeeded.
 */
#include "Meshes.h"

#include "CoreSupport.h"

#include "olv/eom/ModelStore.h"

namespace OLV::EOM::Core {

using PersistenceFW::CAEData::IGeometryInterface;
using PersistenceFW::CAEData::IMeshBodyInterface;
using PersistenceFW::CAEData::IMeshInterface;
using PersistenceFW::CAEData::StoredObjectKind;

namespace {

void check(const OLVResult_24_8& result) {
    if (result.failed())
        throwFromResult(result);
}

std::string quoted(const UnicodeString& text) {
    return "\"" + narrowText(text) + "\"";
}

} // namespace

OLVSmartPointer<IMeshInterface> createMesh(const UnicodeString& name,
                                           const OLVSmartPointer<IEOMGeometryInterface>& geometry,
                                           const ArrayPtr1<std::int64_t>& nodeIds,
                                           const OLVSmartPointer<IEOMMeshBodyInterface>& owner) {
    if (geometry.isNull())
        throwEOMError(CoreError::InvalidArgument, "The mesh " + quoted(name) + " needs a geometry");
    const auto geometryStored =
        narrowTo<IDynamicPersistentObjectInterface>(geometry->getDynObject());
    const auto geometryCore = narrowTo<IGeometryInterface>(geometry->getCoreObject());
    OLVSmartPointer<IDynamicPersistentObjectInterface> ownerStored;
    // An empty owner is allowed and leaves ownerStored empty, which skips setOwnerObject below.
    // The narrowing to the mesh body interface is done for its own sake; its result is not used.
    if (!owner.isNull()) {
        ownerStored = narrowTo<IDynamicPersistentObjectInterface>(owner->getDynObject());
        (void)narrowTo<IMeshBodyInterface>(owner->getCoreObject());
        // The models are compared by address, so the owner must belong to the very same model
        // object as the geometry.
        if (!ownerStored->isAlive() || ownerStored->model().get() != geometryStored->model().get())
            throwEOMError(CoreError::InvalidArgument,
                          "The mesh body " + quoted(ownerStored->name()) + " cannot own the mesh " +
                              quoted(name) + ": it is not in the model of the geometry " +
                              quoted(geometryStored->name()));
    }

    const auto mesh = narrowTo<IMeshInterface>(ModelStore::createStoredObject(
        geometryStored, UnicodeString(meshTypeName), name, StoredObjectKind::Mesh));
    check(mesh->setNodeIDs(nodeIds));
    check(geometryCore->addMesh(mesh));
    if (!ownerStored.isNull())
        check(mesh->setOwnerObject(ownerStored));
    return mesh;
}

} // namespace OLV::EOM::Core
