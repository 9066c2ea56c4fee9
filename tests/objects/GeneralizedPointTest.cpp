/*
 * Tests the generalized point, which holds a vertex, a node id with an optional mesh body,
 * coordinates or auto-located coordinates, and whose kind decides what may be called. A scene
 * brings a point to a kind, and a table gives for each operation the kind that follows or the
 * refusal. The revision shows that refused calls write nothing, and stored attributes are read or
 * changed past the wrapper. The rules follow the kind read when the wrapper was made, so a type
 * stored from outside reaches them after reopening.
 */
#include "ObjectsFixture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace objects_test {
namespace {

using PersistenceFW::CAEData::ObjectReference;

// The refusal texts are compared whole with what the point raises, so new wording there needs the
// same change here.
const std::string setVertexRefused =
    "The setPointWithVertex method can only be called when the object type is "
    "POINT_TYPE_VERTEX or POINT_TYPE_UNKNOWN";
const std::string getVertexRefused =
    "The getVertex method should only be called when the object type is POINT_TYPE_VERTEX";
const std::string setNodeIdRefused =
    "The setPointWithNodeID method can only be called when the object type is "
    "POINT_TYPE_NODEID or POINT_TYPE_UNKNOWN";
const std::string getNodeIdRefused =
    "The getNodeID method should only be called when the object type is "
    "POINT_TYPE_NODEID or POINT_TYPE_VERTEX";
const std::string setCoordinatesRefused =
    "The setPointWithCoordinates method can only be called when the object "
    "type is POINT_TYPE_COORDINATES, POINT_TYPE_AUTOLOCATE or "
    "POINT_TYPE_UNKNOWN";
const std::string getCoordinatesRefused =
    "The getCoordinates method should only be called when the object type "
    "is POINT_TYPE_COORDINATES or POINT_TYPE_AUTOLOCATE";
const std::string setAutoLocateRefused =
    "The setPointWithAutoLocate method can only be called when the object "
    "type is POINT_TYPE_AUTOLOCATE or POINT_TYPE_UNKNOWN";
const std::string setMeshBodyRefused =
    "The setPointWithMeshBodyAndNodeID method can only be called when the "
    "object type is POINT_TYPE_NODEID or POINT_TYPE_UNKNOWN";
const std::string getMeshBodyRefused =
    "The getMeshBody method should only be called when the object type is "
    "POINT_TYPE_NODEID or POINT_TYPE_VERTEX";
// Not a refusal by kind: the point is a vertex point, but its vertex does not lead to exactly one
// node id.
const std::string uniqueNodeIdNotFound =
    "Unique node ID not found for GeneralizedPoint object of type POINT_TYPE_VERTEX.";

// The two sets differ in both members of all three values, so a comparison tells which one was
// stored last.
const PointCoordinates someCoordinates{FloatValue{1, 0.5}, FloatValue{2, -1.25},
                                       FloatValue{3, 1e6}};
const PointCoordinates otherCoordinates{FloatValue{4, 2.0}, FloatValue{5, 0.0},
                                        FloatValue{6, -3.5}};

// An empty reference can take two forms: no value at all, or a reference with a null target. A
// value of some other type does not count as empty.
bool isEmptyReference(const AttributeValue& value) {
    if (std::holds_alternative<std::monostate>(value))
        return true;
    const auto* reference = std::get_if<ObjectReference>(&value);
    return reference && reference->target.isNull();
}

// A point with a vertex and a mesh body at hand, for setting it to any kind.
struct Scene {
    // Tests may replace or release these pointers: one puts a reopened point here, another drops
    // the vertex before deleting it.
    OLVSmartPointer<IEOMGeneralizedPointInterface> point;
    OLVSmartPointer<IEOMGeometryInterface> vertex;
    OLVSmartPointer<IEOMMeshBodyInterface> body;
};

class GeneralizedPointTest : public ObjectsTest {
protected:
    // Creates the point under the root, where reopenedWithStoredType finds it again by the same
    // name.
    OLVSmartPointer<IEOMGeneralizedPointInterface> newPoint(const std::string& name) {
        return world->points()->create(ustr(name.c_str()), root());
    }

    // A vertex geometry with one mesh per entry of `meshes`, each owned by `owner` when given.
    OLVSmartPointer<IEOMGeometryInterface>
    vertexWith(const std::string& name, const std::vector<std::vector<std::int64_t>>& meshes,
               const OLVSmartPointer<IEOMMeshBodyInterface>& owner = {}) {
        auto vertex = world->geometry().createGeometry(ustr(name.c_str()), root());
        int count = 0;
        for (const auto& ids : meshes) {
            // Numbered from 1: the meshes of V are V-mesh1, V-mesh2 and so on. With no entries the
            // vertex has no mesh.
            const std::string meshName = name + "-mesh" + std::to_string(++count);
            // An empty entry still makes a mesh, one without nodes. A default owner leaves the
            // mesh without a mesh body.
            world->geometry().createMesh(ustr(meshName.c_str()), vertex,
                                         ArrayPtr1<std::int64_t>(ids.data(), ids.size()), owner);
        }
        return vertex;
    }

    // A point brought to `kind` by its own setting operations, over a vertex whose one mesh has
    // node 42 and belongs to the scene's mesh body.
    Scene sceneOfKind(std::int32_t kind, const std::string& name) {
        Scene scene;
        scene.body = world->geometry().createMeshBody(ustr((name + "-body").c_str()), root());
        // The single node and the owner let a vertex point answer both getNodeID, with 42, and
        // getMeshBody, with the scene's body. The getters in the operation table depend on both.
        scene.vertex = vertexWith(name + "-vertex", {{42}}, scene.body);
        scene.point = newPoint(name);
        switch (kind) {
        case POINT_TYPE_VERTEX:
            scene.point->setPointWithVertex(scene.vertex);
            break;
        case POINT_TYPE_NODEID:
            // Sets body and node together, so that a node id point gives the getters the same
            // answers as a vertex point: node 42 and the scene's body.
            scene.point->setPointWithMeshBodyAndNodeID(scene.body, 42);
            break;
        case POINT_TYPE_COORDINATES:
            scene.point->setPointWithCoordinates(someCoordinates);
            break;
        case POINT_TYPE_AUTOLOCATE:
            scene.point->setPointWithAutoLocate(someCoordinates);
            break;
        // A new point already has the unknown kind, so nothing is called for it.
        default:
            break;
        }
        return scene;
    }

    // A new wrapper over a point whose stored "Type" was made `kind` behind its back.
    OLVSmartPointer<IEOMGeneralizedPointInterface> reopenedWithStoredType(const std::string& name,
                                                                          std::int32_t kind) {
        {
            // The block drops this wrapper before the point is opened again. The kind is read when
            // a wrapper is made, so the returned one obeys the changed value.
            auto point = newPoint(name);
            storedOf(point)->setAttributeValue(OLV_USTR_ALIAS(u"Type"), AttributeValue(kind));
        }
        return world->points()->open(ustr(name.c_str()), root());
    }
};

// The kinds in the table run from 0 to 4, so -1 cannot be mistaken for one of them.
constexpr std::int32_t refused = -1;

// One operation of the point, called on a scene; getters check what they answer in the kinds
// that allow them.
struct PointOperation {
    const char* name;
    // The positions are 0 unknown, 1 vertex, 2 node id, 3 coordinates and 4 auto-locate.
    std::array<std::int32_t, 5> kindAfter; // by kind before; `refused` where the rule refuses
    const std::string* refusal;
    // A plain function pointer, so the lambdas in the table can capture nothing and take what they
    // need from the scene.
    void (*call)(Scene& scene);
};

// Read a row across the kinds: {3, refused, refused, 3, 3} for setPointWithCoordinates means that
// unknown, coordinates and auto-locate points end as coordinates points, while vertex and node id
// points refuse. Getters keep the kind, so their allowed entries equal their position. Setters of
// node ids and coordinates use values other than the scene's.
const std::vector<PointOperation> pointOperations = {
    {"setPointWithVertex",
     {1, 1, refused, refused, refused},
     &setVertexRefused,
     [](auto& s) { s.point->setPointWithVertex(s.vertex); }},
    {"getVertex",
     {refused, 1, refused, refused, refused},
     &getVertexRefused,
     [](auto& s) { EXPECT_EQ(s.point->getVertex()->getGUID(), s.vertex->getGUID()); }},
    {"setPointWithNodeID",
     {2, refused, 2, refused, refused},
     &setNodeIdRefused,
     [](auto& s) { s.point->setPointWithNodeID(7); }},
    {"getNodeID",
     {refused, 1, 2, refused, refused},
     &getNodeIdRefused,
     [](auto& s) { EXPECT_EQ(s.point->getNodeID(), 42); }},
    {"setPointWithCoordinates",
     {3, refused, refused, 3, 3},
     &setCoordinatesRefused,
     [](auto& s) { s.point->setPointWithCoordinates(otherCoordinates); }},
    {"getCoordinates",
     {refused, refused, refused, 3, 4},
     &getCoordinatesRefused,
     [](auto& s) { EXPECT_EQ(s.point->getCoordinates(), someCoordinates); }},
    {"setPointWithAutoLocate",
     {4, refused, refused, refused, 4},
     &setAutoLocateRefused,
     [](auto& s) { s.point->setPointWithAutoLocate(otherCoordinates); }},
    {"setPointWithMeshBodyAndNodeID",
     {2, refused, 2, refused, refused},
     &setMeshBodyRefused,
     [](auto& s) { s.point->setPointWithMeshBodyAndNodeID(s.body, 7); }},
    {"getMeshBody",
     {refused, 1, 2, refused, refused},
     &getMeshBodyRefused,
     [](auto& s) { EXPECT_EQ(s.point->getMeshBody()->getGUID(), s.body->getGUID()); }},
};

// Nine operations in five kinds make 45 cases. They run on scenes of their own, so a kind changed
// in one case does not reach the next.
TEST_F(GeneralizedPointTest, EachOperationIsAllowedOnlyInItsKindsAndChangesTheKindAsTheRulesSay) {
    for (const PointOperation& operation : pointOperations) {
        for (std::int32_t kind = POINT_TYPE_UNKNOWN; kind <= POINT_TYPE_AUTOLOCATE; ++kind) {
            SCOPED_TRACE(std::string(operation.name) + " in kind " + std::to_string(kind));
            // The name joins operation and kind, as in getVertex3, which keeps the scenes apart
            // under the shared root.
            Scene scene = sceneOfKind(kind, std::string(operation.name) + std::to_string(kind));
            // Taken after the scene has been built, so a later difference comes from the
            // operation.
            const std::uint64_t before = revision();
            const Raised raised = raisedBy([&] { operation.call(scene); });
            // kind runs from 0 to 4 here and is a valid index. The odd kinds of the next test are
            // not, which is why that test leaves this array alone.
            const std::int32_t after = operation.kindAfter[static_cast<std::size_t>(kind)];
            if (after == refused) {
                EXPECT_EQ(raised.kind, Raised::Kind::UserError);
                EXPECT_EQ(raised.text, *operation.refusal);
                EXPECT_EQ(revision(), before) << "a refused operation wrote something";
                EXPECT_EQ(scene.point->getType(), kind);
            } else {
                EXPECT_EQ(raised.kind, Raised::Kind::Nothing) << raised.text;
                EXPECT_EQ(scene.point->getType(), after);
            }
        }
    }
}

TEST_F(GeneralizedPointTest, KindsOutsideTheEnumerationRefuseEveryRuledOperation) {
    // One value just below the enumeration, one just above it and the lowest possible. The rules
    // must treat them as no known kind, not even as the unknown one, which would allow setters.
    for (std::int32_t kind : {-1, 5, std::numeric_limits<std::int32_t>::min()}) {
        const std::string name = "odd" + std::to_string(kind);
        Scene scene = sceneOfKind(POINT_TYPE_UNKNOWN, name);
        // The scene still supplies the vertex and body, while its point gives way to one with the
        // odd kind. The suffix keeps the name apart from the first point's.
        scene.point = reopenedWithStoredType(name + "-point", kind);
        for (const PointOperation& operation : pointOperations) {
            SCOPED_TRACE(std::string(operation.name) + " in kind " + std::to_string(kind));
            const std::uint64_t before = revision();
            const Raised raised = raisedBy([&] { operation.call(scene); });
            EXPECT_EQ(raised.kind, Raised::Kind::UserError);
            EXPECT_EQ(raised.text, *operation.refusal);
            EXPECT_EQ(revision(), before);
        }
        EXPECT_EQ(scene.point->getType(), kind);
        // Resetting is not bound to a kind, so it leads out of this state: the kind becomes 0 and
        // the setters of an unknown point work again.
        scene.point->resetPoint();
        EXPECT_EQ(scene.point->getType(), POINT_TYPE_UNKNOWN);
        scene.point->setPointWithNodeID(3);
        EXPECT_EQ(scene.point->getNodeID(), 3);
    }
}

TEST_F(GeneralizedPointTest, ResetFromEveryKindStoresTheEmptyValuesAndRefusesTheGetters) {
    for (std::int32_t kind = POINT_TYPE_UNKNOWN; kind <= POINT_TYPE_AUTOLOCATE; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        Scene scene = sceneOfKind(kind, "reset" + std::to_string(kind));
        scene.point->resetPoint();

        EXPECT_EQ(scene.point->getType(), POINT_TYPE_UNKNOWN);
        // Looks at the stored attributes, since the getters refuse an unknown point and could not
        // show a value left over from the old kind.
        EXPECT_EQ(std::get<std::int32_t>(attributeOf(scene.point, u"Type")), 0);
        EXPECT_TRUE(isEmptyReference(attributeOf(scene.point, u"Vertex")));
        EXPECT_EQ(std::get<std::int64_t>(attributeOf(scene.point, u"NodeID")), 0);
        // The coordinates are overwritten with three default values, not removed or shortened.
        EXPECT_EQ(std::get<std::vector<FloatValue>>(attributeOf(scene.point, u"Coordinates")),
                  std::vector<FloatValue>(3));
        EXPECT_TRUE(isEmptyReference(attributeOf(scene.point, u"MeshBody")));

        const std::pair<std::function<void()>, const std::string*> getters[] = {
            {[&] { scene.point->getVertex(); }, &getVertexRefused},
            {[&] { scene.point->getNodeID(); }, &getNodeIdRefused},
            {[&] { scene.point->getCoordinates(); }, &getCoordinatesRefused},
            {[&] { scene.point->getMeshBody(); }, &getMeshBodyRefused},
        };
        // Whatever the point held before, its getters must refuse by kind after the reset instead
        // of answering the emptied values.
        for (const auto& [getter, message] : getters) {
            const Raised raised = raisedBy(getter);
            EXPECT_EQ(raised.kind, Raised::Kind::UserError);
            EXPECT_EQ(raised.text, *message);
        }
    }
}

TEST_F(GeneralizedPointTest, NodeIdPointWithoutMeshBodyAnswersAnEmptyMeshBodyAndRefusesAVertex) {
    auto point = newPoint("P");
    auto vertex = vertexWith("V", {{1}});
    point->setPointWithNodeID(42);
    EXPECT_EQ(point->getType(), POINT_TYPE_NODEID);
    EXPECT_EQ(point->getNodeID(), 42);
    // The kind allows the question and the reference is empty, so the answer is an empty pointer
    // and not an error.
    EXPECT_TRUE(point->getMeshBody().isNull());
    // The vertex is usable, so the refusal comes from the kind alone. Such a point has to be reset
    // before it can take a vertex.
    const Raised raised = raisedBy([&] { point->setPointWithVertex(vertex); });
    EXPECT_EQ(raised.kind, Raised::Kind::UserError);
    EXPECT_EQ(raised.text, setVertexRefused);
}

TEST_F(GeneralizedPointTest, AutoLocatePointBecomesACoordinatesPointWithItsLastCoordinates) {
    auto point = newPoint("P");
    std::vector<std::int32_t> kinds{point->getType()};
    point->setPointWithAutoLocate(someCoordinates);
    kinds.push_back(point->getType());
    point->setPointWithCoordinates(otherCoordinates);
    kinds.push_back(point->getType());
    // The steps are unknown 0, auto-locate 4 and coordinates 3.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{0, 4, 3}));

    // The change goes one way: a coordinates point refuses auto-locate. The refused call also
    // leaves the last coordinates in place.
    const Raised raised = raisedBy([&] { point->setPointWithAutoLocate(someCoordinates); });
    EXPECT_EQ(raised.text, setAutoLocateRefused);
    EXPECT_EQ(point->getCoordinates(), otherCoordinates);
}

TEST_F(GeneralizedPointTest,
       GetTypeAnswersTheStoredKindWhileTheRulesFollowTheKindReadAtConstruction) {
    auto point = newPoint("P");
    // Writes the type past the wrapper, which goes on using the 0 it read when it was made. So
    // getType answers the stored 3, while getCoordinates is judged by 0 and refused.
    storedOf(point)->setAttributeValue(OLV_USTR_ALIAS(u"Type"), AttributeValue(std::int32_t{3}));
    EXPECT_EQ(point->getType(), POINT_TYPE_COORDINATES);
    const Raised raised = raisedBy([&] { point->getCoordinates(); });
    EXPECT_EQ(raised.text, getCoordinatesRefused);
    // Allowed because the wrapper still holds the unknown kind; the stored 3 would refuse it. The
    // setter brings both to 2, so getType and the rules agree again.
    point->setPointWithNodeID(5);
    EXPECT_EQ(point->getType(), POINT_TYPE_NODEID);
    EXPECT_EQ(point->getNodeID(), 5);
}

TEST_F(GeneralizedPointTest, NewWrapperStartsWithTheStoredKind) {
    auto point = reopenedWithStoredType("P", POINT_TYPE_COORDINATES);
    // Just the type was stored behind the point's back, so coordinates are set before they are
    // read.
    point->setPointWithCoordinates(someCoordinates);
    EXPECT_EQ(point->getCoordinates(), someCoordinates);
    // An unknown point would accept this call. The refusal therefore proves that the new wrapper
    // took over the stored 3, which the successful calls above do not.
    const Raised raised = raisedBy([&] { point->setPointWithNodeID(1); });
    EXPECT_EQ(raised.text, setNodeIdRefused);
}

TEST_F(GeneralizedPointTest, VertexPointWithoutAVertexRefusesTheVertexSearches) {
    auto point = newPoint("P");
    OLVSmartPointer<IEOMGeometryInterface> none;
    // An empty vertex is accepted, and the point still becomes a vertex point. getVertex then
    // answers an empty pointer.
    point->setPointWithVertex(none);
    EXPECT_EQ(point->getType(), POINT_TYPE_VERTEX);
    EXPECT_TRUE(isEmptyReference(attributeOf(point, u"Vertex")));
    EXPECT_TRUE(point->getVertex().isNull());

    // Node id and mesh body are searched from the vertex. Without one, both getters raise an error
    // of their own, different from the refusal by kind and from the unique-node text.
    const Raised nodeId = raisedBy([&] { point->getNodeID(); });
    EXPECT_EQ(nodeId.kind, Raised::Kind::UserError);
    EXPECT_EQ(nodeId.text,
              "The getNodeID method cannot find a node ID: the GeneralizedPoint object of type "
              "POINT_TYPE_VERTEX has no vertex.");
    const Raised meshBody = raisedBy([&] { point->getMeshBody(); });
    EXPECT_EQ(meshBody.kind, Raised::Kind::UserError);
    EXPECT_EQ(meshBody.text,
              "The getMeshBody method cannot find a mesh body: the GeneralizedPoint object of "
              "type POINT_TYPE_VERTEX has no vertex.");
}

TEST_F(GeneralizedPointTest, VertexPointFindsTheUniqueNodeIdOfItsVertex) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::int64_t>> meshes;
        std::int64_t nodeId; // 0: the unique-node error
    };
    // The node ids of all the vertex's meshes are taken together and must come to one distinct
    // value: {9} and {9} give 9. Two values fail whether they are in one mesh, {1, 2}, or in two,
    // {1} and {2}, and so does having none.
    const Case cases[] = {
        {"one mesh, one node", {{42}}, 42},
        {"two meshes sharing their node", {{9}, {9}}, 9},
        {"no mesh", {}, 0},
        {"a mesh without nodes", {{}}, 0},
        {"one mesh, two nodes", {{1, 2}}, 0},
        {"two meshes, two nodes", {{1}, {2}}, 0},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "V" + std::to_string(++count);
        auto vertex = vertexWith(name, c.meshes);
        auto point = newPoint(name + "-point");
        point->setPointWithVertex(vertex);
        // Stays 0 when the getter raises, so it is compared in the successful cases alone.
        std::int64_t found = 0;
        const Raised raised = raisedBy([&] { found = point->getNodeID(); });
        if (c.nodeId != 0) {
            EXPECT_EQ(raised.kind, Raised::Kind::Nothing) << raised.text;
            EXPECT_EQ(found, c.nodeId);
        } else {
            EXPECT_EQ(raised.kind, Raised::Kind::UserError);
            EXPECT_EQ(raised.text, uniqueNodeIdNotFound);
        }
    }
}

TEST_F(GeneralizedPointTest, VertexPointAnswersTheMeshBodyOfItsFirstMeshOnly) {
    auto body = world->geometry().createMeshBody(ustr("Body"), root());

    auto owned = vertexWith("Owned", {{1}}, body);
    auto point = newPoint("P-owned");
    point->setPointWithVertex(owned);
    const auto answer = point->getMeshBody();
    ASSERT_FALSE(answer.isNull());
    EXPECT_EQ(answer->getGUID(), body->getGUID());
    EXPECT_EQ(answer->getTypeName(), ustr("Part::MeshBody"));

    auto bare = vertexWith("Bare", {});
    auto unowned = vertexWith("Unowned", {{1}});
    auto laterOwned = world->geometry().createGeometry(ustr("LaterOwned"), root());
    // The order of these two calls is the point of the case: the first mesh has no owner and the
    // second has. The search does not go on to the second, so the answer is empty.
    world->geometry().createMesh(ustr("first"), laterOwned, ArrayPtr1<std::int64_t>{1}, {});
    world->geometry().createMesh(ustr("second"), laterOwned, ArrayPtr1<std::int64_t>{1}, body);
    // Three ways to have no answer: no mesh, a mesh without an owner, and an owner on the second
    // mesh only. None of them is an error.
    for (auto vertex : std::vector{bare, unowned, laterOwned}) {
        SCOPED_TRACE(utf8(vertex->getName()));
        auto other = newPoint("P-" + utf8(vertex->getName()));
        other->setPointWithVertex(vertex);
        EXPECT_TRUE(other->getMeshBody().isNull());
    }
}

TEST_F(GeneralizedPointTest, UpdateReferenceRewritesTheNumberedReferenceAndKeepsTheKind) {
    const std::string noReference = "GeneralizedPoint does not have reference to ";
    struct Case {
        const char* name;
        std::uint64_t index;
        bool set;
        bool withReference;
        std::string message; // empty: the call succeeds
    };
    // Index 0 is the vertex and 1 the mesh body. With set false the reference is cleared even
    // though one is passed. Any other index is refused, and the message ends with the name of the
    // object passed, or with nothing when there is none.
    const Case cases[] = {
        {"vertex cleared", 0, false, true, ""},
        {"vertex replaced", 0, true, true, ""},
        {"mesh body cleared", 1, false, true, ""},
        {"mesh body replaced", 1, true, true, ""},
        {"unknown index", 2, true, true, noReference + "Other"},
        {"unknown index, cleared", 7, false, true, noReference + "Other"},
        {"unknown index without a reference", 2, true, false, noReference},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "U" + std::to_string(++count);
        Scene scene = sceneOfKind(POINT_TYPE_VERTEX, name);
        auto otherBody =
            world->geometry().createMeshBody(ustr((name + "-otherBody").c_str()), root());
        // The unknown-index messages end with this name. The parent is the case's own mesh body,
        // so the same name can be used in each case without sharing a parent.
        auto otherVertex = world->geometry().createGeometry(ustr("Other"), asService(otherBody));
        // The two pointers have different types, so both are converted to the common interface to
        // give the conditional one type.
        const OLVSmartPointer<IEOMObjectInterface> target =
            c.index == 1 ? OLVSmartPointer<IEOMObjectInterface>(otherBody)
                         : OLVSmartPointer<IEOMObjectInterface>(otherVertex);
        const auto reference = c.withReference ? target->getDynObject()
                                               : OLVSmartPointer<IPersistentObjectInterface>();
        const std::uint64_t before = revision();

        const Raised raised =
            raisedBy([&] { scene.point->updateReference(reference, c.index, c.set); });
        // Checked before the cases part, because the kind must stay vertex whether the call
        // succeeds or is refused, even when the vertex is cleared.
        EXPECT_EQ(scene.point->getType(), POINT_TYPE_VERTEX);
        if (!c.message.empty()) {
            EXPECT_EQ(raised.kind, Raised::Kind::UserError);
            EXPECT_EQ(raised.text, c.message);
            EXPECT_EQ(revision(), before);
            continue;
        }
        ASSERT_EQ(raised.kind, Raised::Kind::Nothing) << raised.text;
        if (c.index == 0) {
            const auto vertex = scene.point->getVertex();
            if (c.set)
                EXPECT_EQ(vertex->getGUID(), otherVertex->getGUID());
            else
                EXPECT_TRUE(vertex.isNull());
        } else {
            // Read from the attribute, because getMeshBody on a vertex point searches the vertex's
            // meshes and would not show this reference.
            const AttributeValue stored = attributeOf(scene.point, u"MeshBody");
            if (c.set)
                EXPECT_EQ(std::get<ObjectReference>(stored).target, otherBody->getGUID());
            else
                EXPECT_TRUE(isEmptyReference(stored));
        }
    }
}

TEST_F(GeneralizedPointTest, StoredReferencesOfTheWrongTypeFailTheNarrowing) {
    // A profile is a persistent object but neither a geometry nor a mesh body. updateReference
    // stores it without objecting, so the mismatch appears when a getter narrows it.
    auto profile = world->profiles()->create(ustr("NotAGeometry"), root());
    auto vertexPoint = sceneOfKind(POINT_TYPE_VERTEX, "V").point;
    vertexPoint->updateReference(profile->getDynObject(), 0, true);
    auto nodePoint = sceneOfKind(POINT_TYPE_NODEID, "N").point;
    nodePoint->updateReference(profile->getDynObject(), 1, true);

    // For a vertex point all three getters narrow the vertex first, so even getMeshBody fails on
    // the geometry interface. The node id point narrows its mesh body directly.
    const std::pair<std::function<void()>, std::string> readers[] = {
        {[&] { vertexPoint->getVertex(); }, "OLV.EOM.IEOMGeometry"},
        {[&] { vertexPoint->getNodeID(); }, "OLV.EOM.IEOMGeometry"},
        {[&] { vertexPoint->getMeshBody(); }, "OLV.EOM.IEOMGeometry"},
        {[&] { nodePoint->getMeshBody(); }, "OLV.EOM.IEOMMeshBody"},
    };
    for (const auto& [reader, interfaceName] : readers) {
        SCOPED_TRACE(interfaceName);
        const Raised raised = raisedBy(reader);
        // A system error, since the failure comes from the narrowing and not from a rule of the
        // point.
        EXPECT_EQ(raised.kind, Raised::Kind::SystemError);
        EXPECT_EQ(raised.text, notImplementedMessage(interfaceName));
        EXPECT_EQ(raised.code, narrowFailureCode(OLV_INTERFACE_NOT_FOUND));
    }
}

TEST_F(GeneralizedPointTest, DeletingTheVertexLeavesAVertexPointWithoutAVertex) {
    Scene scene = sceneOfKind(POINT_TYPE_VERTEX, "D");
    // The deletion takes the object through the common interface. With the scene's pointer
    // released next, this is the test's one remaining pointer to the vertex.
    OLVSmartPointer<IEOMObjectInterface> vertex(scene.vertex);
    scene.vertex.reset();
    vertex->deleteAnyObject(vertex, true);

    EXPECT_EQ(scene.point->getType(), POINT_TYPE_VERTEX);
    // Deleting the vertex empties the reference stored in the point but leaves its kind alone. The
    // result is the same state as setting an empty vertex: getVertex answers empty and the node
    // search raises.
    EXPECT_TRUE(isEmptyReference(attributeOf(scene.point, u"Vertex")));
    EXPECT_TRUE(scene.point->getVertex().isNull());
    EXPECT_EQ(raisedBy([&] { scene.point->getNodeID(); }).kind, Raised::Kind::UserError);
}

TEST_F(GeneralizedPointTest, NodeIdPointAnswersItsMeshBody) {
    auto body = world->geometry().createMeshBody(ustr("Body"), root());
    auto point = newPoint("P");
    point->setPointWithMeshBodyAndNodeID(body, 11);
    EXPECT_EQ(point->getNodeID(), 11);
    EXPECT_EQ(point->getMeshBody()->getGUID(), body->getGUID());
    // A later node id keeps the mesh body.
    point->setPointWithNodeID(12);
    // The node id setter replaces the id and does not touch the stored mesh body, unlike
    // resetPoint, which clears both.
    EXPECT_EQ(point->getNodeID(), 12);
    EXPECT_EQ(point->getMeshBody()->getGUID(), body->getGUID());
}

} // namespace
} // namespace objects_test
