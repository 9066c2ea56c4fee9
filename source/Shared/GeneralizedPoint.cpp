/*
 * Implements a point that is given by a vertex, a node ID, coordinates or an auto-locate position,
 * with the kind deciding which operations are open. A setting operation checks its rule against
 * cachedType, writes its attributes and then moves the kind on; a getter checks its rule and reads
 * the attributes or, for a vertex point, searches the vertex's stored geometry. To switch between
 * kinds that the rules keep apart, resetPoint must come first, as it returns the point to
 * POINT_TYPE_UNKNOWN. updateReference works outside these rules and replaces or clears a reference
 * without touching the kind.
 */
#include "GeneralizedPoint.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/GeometryRegion.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace OLV::EOM {

using PersistenceFW::CAEData::IGeometryInterface;
using PersistenceFW::CAEData::IGeometrySequence;
using PersistenceFW::CAEData::IMeshBodyInterface;
using PersistenceFW::CAEData::IMeshSequence;

namespace {

constexpr const char16_t* typeAttribute = u"Type";
constexpr const char16_t* nodeIdAttribute = u"NodeID";
constexpr const char16_t* coordinatesAttribute = u"Coordinates";
// Passed together with coordinates.data(), so PointCoordinates must hold at least this many
// values.
constexpr std::int32_t coordinateCount = 3;

// An object reference of the point: its attribute and the reference index the base library
// numbers it by.
struct ReferenceAttribute {
    const char16_t* name;
    // The setting operations pass this number along with the name, and updateReference finds the
    // attribute by it, so both must use the same numbering.
    std::uint64_t index;
};

constexpr ReferenceAttribute vertexReference{u"Vertex", 0};
constexpr ReferenceAttribute meshBodyReference{u"MeshBody", 1};

// Builds a set of kinds with one bit per kind: kinds({0, 2}) is 1 | 4 = 5. A kind must be smaller
// than the bit width of unsigned.
constexpr unsigned kinds(std::initializer_list<std::int32_t> list) {
    unsigned mask = 0;
    for (std::int32_t kind : list)
        mask |= 1u << kind;
    return mask;
}

// The range test comes before the shift because the kind is read from a stored attribute: a
// negative or very large number would make the shift undefined. A kind outside the range belongs
// to no set, so every rule refuses it.
constexpr bool inKinds(unsigned mask, std::int32_t kind) {
    return kind >= POINT_TYPE_UNKNOWN && kind <= POINT_TYPE_AUTOLOCATE &&
           (mask & (1u << kind)) != 0;
}

// Which kinds may call an operation, the refusal otherwise, and for a setting operation the
// kinds it turns into `becomes` once its attributes are written.
struct KindRule {
    unsigned allowed;
    const char16_t* refusal;
    // The default empty set matches no kind, so a rule without the last two members, as the
    // getters have, changes nothing.
    unsigned changesFrom = 0;
    std::int32_t becomes = POINT_TYPE_UNKNOWN;
};

// A point that is already a vertex point may get another vertex; its kind is then left as it is.
constexpr KindRule setPointWithVertexRule{kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_VERTEX}),
                                          u"The setPointWithVertex method can only be called when "
                                          u"the object type is POINT_TYPE_VERTEX or "
                                          u"POINT_TYPE_UNKNOWN",
                                          kinds({POINT_TYPE_UNKNOWN}), POINT_TYPE_VERTEX};
constexpr KindRule getVertexRule{
    kinds({POINT_TYPE_VERTEX}),
    u"The getVertex method should only be called when the object type is POINT_TYPE_VERTEX"};
constexpr KindRule setPointWithNodeIDRule{kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_NODEID}),
                                          u"The setPointWithNodeID method can only be called when "
                                          u"the object type is POINT_TYPE_NODEID or "
                                          u"POINT_TYPE_UNKNOWN",
                                          kinds({POINT_TYPE_UNKNOWN}), POINT_TYPE_NODEID};
// A vertex point is allowed too, although it stores no node ID of its own: getNodeID derives one
// from the geometry.
constexpr KindRule getNodeIDRule{
    kinds({POINT_TYPE_VERTEX, POINT_TYPE_NODEID}),
    u"The getNodeID method should only be called when the object type is POINT_TYPE_NODEID or "
    u"POINT_TYPE_VERTEX"};
// Explicit coordinates turn an auto-locate point into a coordinates point. The way back is closed:
// setPointWithAutoLocateRule refuses POINT_TYPE_COORDINATES, so that needs resetPoint first.
constexpr KindRule setPointWithCoordinatesRule{
    kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_COORDINATES, POINT_TYPE_AUTOLOCATE}),
    u"The setPointWithCoordinates method can only be called when the object type is "
    u"POINT_TYPE_COORDINATES, POINT_TYPE_AUTOLOCATE or POINT_TYPE_UNKNOWN",
    kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_AUTOLOCATE}), POINT_TYPE_COORDINATES};
constexpr KindRule getCoordinatesRule{kinds({POINT_TYPE_COORDINATES, POINT_TYPE_AUTOLOCATE}),
                                      u"The getCoordinates method should only be called when the "
                                      u"object type is POINT_TYPE_COORDINATES or "
                                      u"POINT_TYPE_AUTOLOCATE"};
constexpr KindRule setPointWithAutoLocateRule{
    kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_AUTOLOCATE}),
    u"The setPointWithAutoLocate method can only be called when the object type is "
    u"POINT_TYPE_AUTOLOCATE or "
    u"POINT_TYPE_UNKNOWN",
    kinds({POINT_TYPE_UNKNOWN}), POINT_TYPE_AUTOLOCATE};
// Shares its kinds with setPointWithNodeIDRule, so a node ID point can be set again by either
// operation.
constexpr KindRule setPointWithMeshBodyAndNodeIDRule{
    kinds({POINT_TYPE_UNKNOWN, POINT_TYPE_NODEID}),
    u"The setPointWithMeshBodyAndNodeID method can only be called when the object type is "
    u"POINT_TYPE_NODEID "
    u"or POINT_TYPE_UNKNOWN",
    kinds({POINT_TYPE_UNKNOWN}), POINT_TYPE_NODEID};
constexpr KindRule getMeshBodyRule{
    kinds({POINT_TYPE_VERTEX, POINT_TYPE_NODEID}),
    u"The getMeshBody method should only be called when the object type is POINT_TYPE_NODEID or "
    u"POINT_TYPE_VERTEX"};

constexpr const char16_t* uniqueNodeIdNotFound =
    u"Unique node ID not found for GeneralizedPoint object of type POINT_TYPE_VERTEX.";
constexpr const char16_t* noSuchReference = u"GeneralizedPoint does not have reference to ";

// A vertex point may have lost its vertex (set empty, or cleared by updateReference); then
// there is nothing to ask for a node id or a mesh body.
constexpr const char16_t* getNodeIDWithoutVertex =
    u"The getNodeID method cannot find a node ID: the GeneralizedPoint object of type "
    u"POINT_TYPE_VERTEX has no vertex.";
constexpr const char16_t* getMeshBodyWithoutVertex =
    u"The getMeshBody method cannot find a mesh body: the GeneralizedPoint object of type "
    u"POINT_TYPE_VERTEX has no vertex.";
constexpr const char16_t* vertexWithoutGeometry =
    u"The vertex of the GeneralizedPoint object has no stored geometry.";
constexpr const char16_t* emptyFirstMesh =
    u"The first mesh of the vertex of the GeneralizedPoint object is empty.";
constexpr const char16_t* noObjectFactory =
    u"The GeneralizedPoint object has no manager with an object factory to wrap its mesh body.";

// Does not return, so callers can use a pointer right after the check that refuses it when null.
[[noreturn]] void refuse(const char16_t* message) {
    throwUserError(OLV_USTR_ALIAS(message), UnicodeString(), UnicodeString(), UnicodeString(),
                   UnicodeString());
}

void checkRule(std::int32_t kind, const KindRule& rule) {
    if (!inKinds(rule.allowed, kind))
        refuse(rule.refusal);
}

// The member and the stored "Type" change together.
void changeKind(GeneralizedPoint& point, std::int32_t kind) {
    // Rule checks read the member while getType reads the attribute; writing just one of them
    // would let the reported kind and the permitted operations drift apart.
    point.cachedType = kind;
    point.setInt32Attribute(OLV_USTR_ALIAS(typeAttribute), kind);
}

// The kind change of a setting operation, made once its attributes are written.
void applyKindChange(GeneralizedPoint& point, const KindRule& rule) {
    // Must follow the attribute writes: if one of them throws, the point keeps its old kind and
    // does not claim a value it lacks.
    if (inKinds(rule.changesFrom, point.cachedType))
        changeKind(point, rule.becomes);
}

// The stored geometry of the vertex of a vertex point, for the node id and mesh body searches.
OLVSmartPointer<IGeometryInterface> vertexGeometry(GeneralizedPoint& point,
                                                   const char16_t* noVertexMessage) {
    // An empty attribute and an object that is not a geometry both end as a null vertex here. The
    // caller supplies the message for that case, so the error names the operation that was called.
    const auto vertex = narrowTo<IEOMGeometryInterface>(
        point.getEOMInfAttribute(OLV_USTR_ALIAS(vertexReference.name)));
    if (vertex.isNull())
        refuse(noVertexMessage);
    auto geometry = narrowTo<IGeometryInterface>(vertex->getCoreObject());
    if (geometry.isNull())
        refuse(vertexWithoutGeometry);
    return geometry;
}

} // namespace

// The base class is constructed first, which is what lets cachedType be initialised through its
// attribute access. A point opened from storage thus starts with the rules of its stored kind.
GeneralizedPoint::GeneralizedPoint(OLVIServiceAccess* serviceAccess,
                                   const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                                   const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                                   ConstructOption option)
    : EOMDynamicObject(serviceAccess, manager, stored, option, true, false),
      cachedType(getInt32Attribute(OLV_USTR_ALIAS(typeAttribute))) {}

GeneralizedPoint::~GeneralizedPoint() = default;

// Reads the attribute and not cachedType; the number is cast without a range check, so a stored
// value outside the enumeration is passed on as it is.
PointType GeneralizedPoint::getType() {
    return static_cast<PointType>(getInt32Attribute(OLV_USTR_ALIAS(typeAttribute)));
}

// An empty vertex is not refused here: the point still becomes a vertex point, getVertex then
// returns empty, and getNodeID and getMeshBody raise their no-vertex errors.
void GeneralizedPoint::setPointWithVertex(OLVSmartPointer<IEOMGeometryInterface>& vertex) {
    checkRule(cachedType, setPointWithVertexRule);
    const auto object = narrowTo<IEOMObjectInterface>(vertex);
    setEOMInfAttribute(OLV_USTR_ALIAS(vertexReference.name), object, true, vertexReference.index);
    applyKindChange(*this, setPointWithVertexRule);
}

OLVSmartPointer<IEOMGeometryInterface> GeneralizedPoint::getVertex() {
    checkRule(cachedType, getVertexRule);
    return narrowTo<IEOMGeometryInterface>(
        getEOMInfAttribute(OLV_USTR_ALIAS(vertexReference.name)));
}

// Leaves the MeshBody attribute alone, so a mesh body set earlier with
// setPointWithMeshBodyAndNodeID remains and getMeshBody still returns it beside the new node ID.
void GeneralizedPoint::setPointWithNodeID(std::int64_t nodeId) {
    checkRule(cachedType, setPointWithNodeIDRule);
    setInt64Attribute(OLV_USTR_ALIAS(nodeIdAttribute), nodeId);
    applyKindChange(*this, setPointWithNodeIDRule);
}

std::int64_t GeneralizedPoint::getNodeID() {
    checkRule(cachedType, getNodeIDRule);
    if (cachedType == POINT_TYPE_NODEID)
        return getInt64Attribute(OLV_USTR_ALIAS(nodeIdAttribute));

    // A vertex point has its node looked up on each call, through a region made of just the
    // vertex's geometry; the result is not stored in the NodeID attribute.
    const IGeometrySequence geometries{vertexGeometry(*this, getNodeIDWithoutVertex)};
    GeometryRegion region(false);
    region.setGeometries(geometries);
    const ArrayPtr1<std::int64_t> nodeIds = region.getNodeIDs(false);
    // Exactly one node must be found. With none, or with two or more, no single ID can stand for
    // the vertex, so the call is refused instead of picking one.
    if (nodeIds.isNull() || nodeIds.size() != 1)
        refuse(uniqueNodeIdNotFound);
    return nodeIds[0];
}

void GeneralizedPoint::setPointWithCoordinates(const PointCoordinates& coordinates) {
    checkRule(cachedType, setPointWithCoordinatesRule);
    setFloatValueFixedArrayAttribute(OLV_USTR_ALIAS(coordinatesAttribute), coordinates.data(),
                                     coordinateCount);
    applyKindChange(*this, setPointWithCoordinatesRule);
}

PointCoordinates GeneralizedPoint::getCoordinates() {
    checkRule(cachedType, getCoordinatesRule);
    const std::vector<FloatValue> stored =
        getFloatValueFixedArrayAttribute(OLV_USTR_ALIAS(coordinatesAttribute), coordinateCount);
    // Starts at zero and copies no more than both sides hold, so a stored array of two values
    // gives a third coordinate of 0 and a longer one is cut.
    PointCoordinates coordinates{};
    for (std::size_t i = 0; i < coordinates.size() && i < stored.size(); ++i)
        coordinates[i] = stored[i];
    return coordinates;
}

// Writes the same attribute as setPointWithCoordinates; the kind alone tells an auto-locate
// position from plain coordinates, and getCoordinates serves both.
void GeneralizedPoint::setPointWithAutoLocate(const PointCoordinates& coordinates) {
    checkRule(cachedType, setPointWithAutoLocateRule);
    setFloatValueFixedArrayAttribute(OLV_USTR_ALIAS(coordinatesAttribute), coordinates.data(),
                                     coordinateCount);
    applyKindChange(*this, setPointWithAutoLocateRule);
}

// Has no rule check, so it works from every kind, including a stored number outside the known
// range. The kind is cleared first, which closes the getters before the values behind them go.
void GeneralizedPoint::resetPoint() {
    changeKind(*this, POINT_TYPE_UNKNOWN);
    setEOMInfAttribute(OLV_USTR_ALIAS(vertexReference.name), OLVSmartPointer<IEOMObjectInterface>(),
                       true, vertexReference.index);
    // All the other attributes are emptied as well, since setting operations write just their own:
    // a leftover mesh body would otherwise show up again after a later setPointWithNodeID.
    setInt64Attribute(OLV_USTR_ALIAS(nodeIdAttribute), 0);
    const PointCoordinates zero{};
    setFloatValueFixedArrayAttribute(OLV_USTR_ALIAS(coordinatesAttribute), zero.data(),
                                     coordinateCount);
    setEOMInfAttribute(OLV_USTR_ALIAS(meshBodyReference.name),
                       OLVSmartPointer<IEOMObjectInterface>(), true, meshBodyReference.index);
}

// Both attributes are written before the kind changes. An empty mesh body is accepted and leaves a
// node ID point whose getMeshBody returns empty.
void GeneralizedPoint::setPointWithMeshBodyAndNodeID(
    OLVSmartPointer<IEOMMeshBodyInterface>& meshBody, std::int64_t nodeId) {
    checkRule(cachedType, setPointWithMeshBodyAndNodeIDRule);
    const auto object = narrowTo<IEOMObjectInterface>(meshBody);
    setEOMInfAttribute(OLV_USTR_ALIAS(meshBodyReference.name), object, true,
                       meshBodyReference.index);
    setInt64Attribute(OLV_USTR_ALIAS(nodeIdAttribute), nodeId);
    applyKindChange(*this, setPointWithMeshBodyAndNodeIDRule);
}

OLVSmartPointer<IEOMMeshBodyInterface> GeneralizedPoint::getMeshBody() {
    checkRule(cachedType, getMeshBodyRule);
    // A node ID point returns its own reference, which is empty when just a node ID was set; a
    // vertex point has to find the body through its meshes.
    if (cachedType == POINT_TYPE_NODEID)
        return narrowTo<IEOMMeshBodyInterface>(
            getEOMInfAttribute(OLV_USTR_ALIAS(meshBodyReference.name)));

    const OLVSmartPointer<IGeometryInterface> geometry =
        vertexGeometry(*this, getMeshBodyWithoutVertex);
    IMeshSequence meshes;
    if (const OLVResult_24_8 result = geometry->getMeshes(meshes); result.failed())
        throwFromResult(result);
    // A vertex without meshes is a normal state and gives an empty result, whereas a null entry in
    // first place is refused below.
    if (meshes.empty())
        return OLVSmartPointer<IEOMMeshBodyInterface>();

    // Only the first mesh is looked at; its owner counts only when it is a mesh body.
    const OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface>& firstMesh = meshes[0];
    if (firstMesh.isNull())
        refuse(emptyFirstMesh);
    OLVSmartPointer<IPersistentObjectInterface> owner;
    if (const OLVResult_24_8 result = firstMesh->getOwnerObject(owner); result.failed())
        throwFromResult(result);
    // Serves just as a test of the owner's type; the object wrapped at the end is the owner
    // itself.
    OLVSmartPointer<IMeshBodyInterface> storedBody;
    narrow(storedBody, owner, false);
    if (storedBody.isNull())
        return OLVSmartPointer<IEOMMeshBodyInterface>();

    // The factory is asked for once there is a body to wrap, so a point without a manager still
    // gets the empty results above instead of an error.
    const OLVSmartPointer<IEOMObjectManagerInterface> manager = getManager();
    const OLVSmartPointer<IEOMObjectFactoryInterface> factory =
        manager.isNull() ? OLVSmartPointer<IEOMObjectFactoryInterface>()
                         : manager->getObjectFactory();
    if (factory.isNull())
        refuse(noObjectFactory);
    return narrowTo<IEOMMeshBodyInterface>(factory->wrapStoredObject(owner));
}

// Checks no rule and leaves the kind as it is. Clearing index 0 on a vertex point therefore gives
// a vertex point without a vertex, the case vertexGeometry refuses.
void GeneralizedPoint::updateReference(OLVSmartPointer<IPersistentObjectInterface> reference,
                                       std::uint64_t referenceIndex, bool set) {
    // Index 1 passes over Vertex and writes MeshBody; index 2 matches neither and ends in the
    // error below. When set is false the attribute is emptied, whatever reference was passed.
    for (const ReferenceAttribute& attribute : {vertexReference, meshBodyReference}) {
        if (referenceIndex == attribute.index) {
            setPFWInfAttribute(OLV_USTR_ALIAS(attribute.name),
                               set ? reference : OLVSmartPointer<IPersistentObjectInterface>(),
                               false, attribute.index);
            return;
        }
    }
    // Without a reference there is no name to report.
    if (reference.isNull())
        refuse(noSuchReference);
    // The name is fetched just for the message; if that fails, the failed result is raised in
    // place of the missing-reference error.
    UnicodeString name;
    if (const OLVResult_24_8 result = reference->getObjectName(name); result.failed())
        throwFromResult(result);
    throwUserError(OLV_USTR_ALIAS(noSuchReference) + name, UnicodeString(), UnicodeString(),
                   UnicodeString(), UnicodeString());
}

} // namespace OLV::EOM
