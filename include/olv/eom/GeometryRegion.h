// GeometryRegion: a set of geometries and the mesh node ids they cover.
#pragma once

#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/Export.h"
#include "olv/pfw/PersistenceInterfaces.h"

#include <cstdint>

namespace OLV::EOM {

class OLV_API GeometryRegion {
public:
    // `includeChildren`: also take the geometries below the given ones.
    explicit GeometryRegion(bool includeChildren);
    void setGeometries(const PersistenceFW::CAEData::IGeometrySequence& geometries);
    // The distinct node ids of the meshes of the region's geometries, ascending; no array when
    // there is none. `ownedOnly`: count only meshes that have an owner.
    ArrayPtr1<std::int64_t> getNodeIDs(bool ownedOnly);

private:
    bool includeChildren_;
    PersistenceFW::CAEData::IGeometrySequence geometries_;
};

} // namespace OLV::EOM
