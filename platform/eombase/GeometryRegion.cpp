/*
 * Gathers the node numbers of the meshes that belong to a set of geometries. getNodeIDs first
 * widens the geometries last given to setGeometries into a working list, with their stored
 * descendants if the constructor asked for them, then reads the meshes of that list and their
 * nodes. The merged numbers come back sorted and without duplicates.
 */
#include "olv/eom/GeometryRegion.h"

#include "olv/eom/EOMExceptions.h"

#include <algorithm>
#include <vector>

namespace OLV::EOM {

using PersistenceFW::CAEData::DynamicPersistentObjectSequence;
using PersistenceFW::CAEData::IDynamicPersistentObjectInterface;
using PersistenceFW::CAEData::IGeometryInterface;
using PersistenceFW::CAEData::IMeshSequence;
using PersistenceFW::CAEData::IPersistentObjectInterface;

namespace {

// Adds the geometries among the stored children of `geometry`, and theirs, depth first.
void addChildGeometries(const OLVSmartPointer<IGeometryInterface>& geometry,
                        std::vector<OLVSmartPointer<IGeometryInterface>>& into) {
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
    narrow(stored, geometry, false);
    if (stored.isNull())
        return;
    const DynamicPersistentObjectSequence children = stored->children();
    for (const auto& child : children) {
        OLVSmartPointer<IGeometryInterface> childGeometry;
        narrow(childGeometry, child, false);
        // A child that is no geometry ends its branch: geometries stored below it are not reached.
        if (childGeometry.isNull())
            continue;
        into.push_back(childGeometry);
        addChildGeometries(childGeometry, into);
    }
}

} // namespace

GeometryRegion::GeometryRegion(bool includeChildren) : includeChildren_(includeChildren) {}

void GeometryRegion::setGeometries(const PersistenceFW::CAEData::IGeometrySequence& geometries) {
    geometries_ = geometries;
}

ArrayPtr1<std::int64_t> GeometryRegion::getNodeIDs(bool ownedOnly) {
    std::vector<OLVSmartPointer<IGeometryInterface>> region;
    for (const auto& geometry : geometries_) {
        if (geometry.isNull())
            continue;
        region.push_back(geometry);
        // A geometry that is both set directly and a descendant of another enters the list twice;
        // the duplicate numbers this brings are dropped at the end.
        if (includeChildren_)
            addChildGeometries(geometry, region);
    }

    std::vector<std::int64_t> ids;
    for (const auto& geometry : region) {
        IMeshSequence meshes;
        if (OLVResult_24_8 r = geometry->getMeshes(meshes); r.failed())
            throwFromResult(r);
        for (const auto& mesh : meshes) {
            if (mesh.isNull())
                continue;
            // With ownedOnly, a mesh counts only if it names an owner object; a failed query
            // raises an error instead of passing for no owner.
            if (ownedOnly) {
                OLVSmartPointer<IPersistentObjectInterface> owner;
                if (OLVResult_24_8 r = mesh->getOwnerObject(owner); r.failed())
                    throwFromResult(r);
                if (owner.isNull())
                    continue;
            }
            ArrayPtr1<std::int64_t> meshIds;
            if (OLVResult_24_8 r = mesh->getNodeIDs(meshIds); r.failed())
                throwFromResult(r);
            ids.insert(ids.end(), meshIds.begin(), meshIds.end());
        }
    }
    if (ids.empty())
        return {};
    // std::unique drops only neighbouring equals, so the sort must come first: 7, 3, 7, 5 becomes
    // 3, 5, 7, 7 and then 3, 5, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ArrayPtr1<std::int64_t>(ids.data(), ids.size());
}

} // namespace OLV::EOM
