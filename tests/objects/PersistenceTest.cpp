/*
 * Checks that points, profiles, containers and tables come back from a model file as they were
 * written. Each test creates its objects in an inner block, calls saveAndReopen, then opens them
 * by name under the new root and compares. The block matters because its handles belong to the old
 * kernel and must be released before that kernel is destroyed. What has to outlast the reopening
 * is kept as plain values, such as GUIDs.
 */
#include "ObjectsFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace objects_test {
namespace {

class PersistenceTest : public ObjectsTest {
protected:
    // Saves the model, ends the kernel, and opens the file again in a new kernel.
    void saveAndReopen() {
        // Only what is in the file can be read afterwards, since the old kernel is gone before the
        // new one starts. The model handle is dropped before the world, and root() gives the new
        // root once model is assigned again.
        world->models().saveModel(model);
        model.reset();
        world.reset();
        world.emplace();
        model = world->openModel(modelPath);
    }
};

// The three differ in both members, so a swapped axis fails the comparison, and 1e-9 would show a
// loss of precision.
const PointCoordinates coordinates{FloatValue{1, 0.25}, FloatValue{2, -7.5}, FloatValue{3, 1e-9}};

TEST_F(PersistenceTest, PointsKeepTheirKindsAndValues) {
    // Handles cannot cross the reopening, so identity is compared by GUID.
    GUIDDATA vertexGuid;
    GUIDDATA bodyGuid;
    {
        auto body = world->geometry().createMeshBody(ustr("Body"), root());
        auto vertex = world->geometry().createGeometry(ustr("Vertex"), root());
        // The mesh links the vertex to node 42 and to the body. ByVertex is given the vertex
        // alone, yet is expected to report that node and body after loading.
        world->geometry().createMesh(ustr("Mesh"), vertex, ArrayPtr1<std::int64_t>{42}, body);
        vertexGuid = vertex->getGUID();
        bodyGuid = body->getGUID();
        auto points = world->points();
        // No setter is called on this one, so it covers the kind a point has from creation.
        points->create(ustr("Unknown"), root());
        points->create(ustr("ByVertex"), root())->setPointWithVertex(vertex);
        points->create(ustr("ByNode"), root())->setPointWithMeshBodyAndNodeID(body, 7);
        points->create(ustr("ByCoordinates"), root())->setPointWithCoordinates(coordinates);
        // Same coordinates as ByCoordinates, so only the stored kind can tell the two points
        // apart.
        points->create(ustr("AutoLocated"), root())->setPointWithAutoLocate(coordinates);
    }
    saveAndReopen();
    auto points = world->points();

    EXPECT_EQ(points->open(ustr("Unknown"), root())->getType(), POINT_TYPE_UNKNOWN);

    auto byVertex = points->open(ustr("ByVertex"), root());
    EXPECT_EQ(byVertex->getType(), POINT_TYPE_VERTEX);
    EXPECT_EQ(byVertex->getVertex()->getGUID(), vertexGuid);
    EXPECT_EQ(byVertex->getNodeID(), 42);
    EXPECT_EQ(byVertex->getMeshBody()->getGUID(), bodyGuid);

    auto byNode = points->open(ustr("ByNode"), root());
    EXPECT_EQ(byNode->getType(), POINT_TYPE_NODEID);
    EXPECT_EQ(byNode->getNodeID(), 7);
    EXPECT_EQ(byNode->getMeshBody()->getGUID(), bodyGuid);

    auto byCoordinates = points->open(ustr("ByCoordinates"), root());
    EXPECT_EQ(byCoordinates->getType(), POINT_TYPE_COORDINATES);
    EXPECT_EQ(byCoordinates->getCoordinates(), coordinates);

    auto autoLocated = points->open(ustr("AutoLocated"), root());
    EXPECT_EQ(autoLocated->getType(), POINT_TYPE_AUTOLOCATE);
    EXPECT_EQ(autoLocated->getCoordinates(), coordinates);
    // The kind read back is the one the rules follow.
    autoLocated->setPointWithCoordinates(coordinates);
    EXPECT_EQ(autoLocated->getType(), POINT_TYPE_COORDINATES);
}

TEST_F(PersistenceTest, ProfilesKeepTheirFlagsAndBothLists) {
    {
        auto profile = world->profiles()->create(ustr("Profile"), root());
        profile->setDescription(ustr("described"));
        profile->setPersistentId("id-\xC3\xA9");
        // Setting and then unsetting must read back as unset, so the withdrawn id must not return
        // from the file.
        profile->unsetPersistentId();
        OLVSequence<UnicodeString> edges{ustr("e1"), ustr("edge two")};
        // Texts and indexes pair up by position: "e1" with 10, "edge two" with 20.
        profile->setEdgeAnnotations(edges, ArrayPtr1<unsigned int>{10, 20});
        profile->addVertexAnnotation(ustr("v"), 5);
        // Index 5 is used twice on purpose: both entries must be kept, in the order they were
        // added.
        profile->addVertexAnnotation(ustr("w"), 5);

        // The counterpart of the first profile: only the id is set, so the other three flags must
        // read false. The id holds a two-byte UTF-8 character, which must survive storage.
        world->profiles()->create(ustr("IdOnly"), root())->setPersistentId("id-\xC3\xA9");
    }
    saveAndReopen();

    auto profile = world->profiles()->open(ustr("Profile"), root());
    EXPECT_TRUE(profile->isDescriptionSet());
    EXPECT_EQ(utf8(profile->getDescription()), "described");
    EXPECT_FALSE(profile->isPersistentIdSet());
    EXPECT_EQ(profile->getPersistentId(), "");
    EXPECT_TRUE(profile->isEdgeAnnotationsSet());
    EXPECT_TRUE(profile->isVertexAnnotationsSet());
    OLVSequence<UnicodeString> texts;
    ArrayPtr1<unsigned int> indexes;
    profile->getEdgeAnnotations(texts, indexes);
    EXPECT_EQ(utf8(texts), (std::vector<std::string>{"e1", "edge two"}));
    EXPECT_EQ(values(indexes), (std::vector<unsigned int>{10, 20}));
    // The same two variables are passed again, so the call must replace the edge entries;
    // appending would give four texts instead of two.
    profile->getVertexAnnotations(texts, indexes);
    EXPECT_EQ(utf8(texts), (std::vector<std::string>{"v", "w"}));
    EXPECT_EQ(values(indexes), (std::vector<unsigned int>{5, 5}));
    // With "v" and "w" both at index 5, the lookup by index gives the one added first.
    EXPECT_EQ(utf8(profile->getVertexAnnotation(5)), "v");

    auto idOnly = world->profiles()->open(ustr("IdOnly"), root());
    EXPECT_EQ(idOnly->getPersistentId(), "id-\xC3\xA9");
    EXPECT_TRUE(idOnly->isPersistentIdSet());
    EXPECT_FALSE(idOnly->isDescriptionSet());
    EXPECT_FALSE(idOnly->isEdgeAnnotationsSet());
    EXPECT_FALSE(idOnly->isVertexAnnotationsSet());
}

TEST_F(PersistenceTest, ContainersKeepTheirProfilesInOrder) {
    {
        auto container = world->containers()->create(ustr("Container"), root());
        // Profiles are added through the core object's generic container interface, which is
        // handed the stored object behind each profile.
        auto generic = narrowTo<IGenericContainerInterface>(container->getCoreObject());
        // Added against alphabetical order, so a container that sorted by name would return
        // "First" at position 0 and fail.
        for (const char* name : {"Second", "First"}) {
            auto profile = world->profiles()->create(ustr(name), root());
            profile->setDescription(ustr(name));
            ASSERT_TRUE(generic->addObject(storedOf(profile)).succeeded());
        }
        world->containers()->create(ustr("Empty"), root());
    }
    saveAndReopen();

    const Profile1DSequence profiles =
        world->containers()->open(ustr("Container"), root())->getProfiles();
    // An assertion rather than an expectation, because the lines below index both elements.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(utf8(profiles[0]->getDescription()), "Second");
    EXPECT_EQ(utf8(profiles[1]->getDescription()), "First");
    EXPECT_TRUE(world->containers()->open(ustr("Empty"), root())->getProfiles().empty());
}

TEST_F(PersistenceTest, TablesKeepTheirUnitsColumnsAndFlags) {
    {
        auto table = world->tables()->create(ustr("Table"), root());
        table->setColumn1Units(FloatValue{12, 0.5});
        table->setColumn2Units(FloatValue{13, 2.0});
        // Column 2 units are set and then withdrawn, while column 1 units stay, so the two flags
        // must be stored separately.
        table->unsetColumn2Units();
        table->setColumn1Values(ArrayPtr1<double>{1.0, 2.0, 3.0});
        // Column 2 was never set as a whole; adding one value must be enough to mark it as set.
        // The columns then hold three values and one, so their lengths need not match.
        table->addColumn2Value(-4.5);
    }
    saveAndReopen();

    auto table = world->tables()->open(ustr("Table"), root());
    EXPECT_TRUE(table->isColumn1UnitsSet());
    EXPECT_EQ(table->getColumn1Units(), (FloatValue{12, 0.5}));
    EXPECT_FALSE(table->isColumn2UnitsSet());
    // Units that are not set read as a default FloatValue, not as the withdrawn {13, 2.0}.
    EXPECT_EQ(table->getColumn2Units(), FloatValue{});
    EXPECT_TRUE(table->isColumn1ValuesSet());
    EXPECT_EQ(values(table->getColumn1Values()), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(table->isColumn2ValuesSet());
    EXPECT_EQ(values(table->getColumn2Values()), (std::vector<double>{-4.5}));
}

} // namespace
} // namespace objects_test
