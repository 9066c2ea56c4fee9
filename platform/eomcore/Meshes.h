// Meshes of the core's geometries: stored objects of kind Mesh under their geometry, with node
// ids and an optional owning mesh body.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ArrayPtr1.h"

#include <cstdint>

namespace OLV::EOM::Core {

// Checks every argument before anything is stored, so that a refused mesh leaves the model as
// it was.
OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface>
createMesh(const UnicodeString& name, const OLVSmartPointer<IEOMGeometryInterface>& geometry,
           const ArrayPtr1<std::int64_t>& nodeIds,
           const OLVSmartPointer<IEOMMeshBodyInterface>& owner);

} // namespace OLV::EOM::Core
