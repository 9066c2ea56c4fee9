// A file model with geometries, meshes and mesh bodies made through the core, saved, and found
// again through the object factory in a new kernel.
#include "CoreTestSupport.h"

#include "olv/eom/GeometryRegion.h"

#include <map>
#include <vector>

namespace OLV::EOM::CoreTest {
namespace {

// `geometry` and `owner` are names that have to be keys of `objects`, because `build` and the
// checks look them up there or in maps filled from it.
struct MeshFacts {
    std::string geometry;
    std::vector<std::int64_t> nodeIds;
    std::string owner; // empty: no owner
};

// What the test builds, and expects to find again.
const std::map<std::string, MeshFacts> meshes{
    {"M1", {"V1", {7}, "Body"}},
    {"M2", {"V2", {8, 9}, "Body"}},
    {"M3", {"V2", {10}, ""}},
    {"M4", {"Inner", {11, 12}, "Other"}},
};
struct ObjectFacts {
    std::string type;
    std::string parent; // the name of the stored parent; empty for the model's root
    std::string label;
};
// The map iterates by name, so "Inner" comes before its parent "V1". Creation therefore cannot
// simply walk this map; `build` names its own order.
const std::map<std::string, ObjectFacts> objects{
    {"V1", {Core::geometryTypeName, "", "left vertex"}},
    {"V2", {Core::geometryTypeName, "", "right vertex"}},
    {"Inner", {Core::geometryTypeName, "V1", "inner vertex"}},
    {"Body", {Core::meshBodyTypeName, "", "main body"}},
    {"Other", {Core::meshBodyTypeName, "", ""}},
};

// Copies into a vector so that id lists compare element by element and print readably when a test
// fails; an empty array gives an empty vector.
std::vector<std::int64_t> idsOf(const ArrayPtr1<std::int64_t>& ids) {
    return {ids.begin(), ids.end()};
}

class CoreEndToEnd : public CoreFixture {
protected:
    // Makes parents before children and objects before the meshes that refer to them. All its
    // handles are locals and gone on return, as `stopKernel` and the unload test require.
    void build(const std::string& path) {
        const auto model = core->models->createModel(path);
        const OLVIService root = asService(model->getRootObject());
        // Held through an interface common to geometries and mesh bodies, so one map serves both;
        // the narrower interface is asked for again where a mesh needs it.
        std::map<std::string, OLVSmartPointer<IEOMDynamicObjectInterface>> made;
        for (const std::string name : {"V1", "V2", "Body", "Other"}) {
            const ObjectFacts& facts = objects.at(name);
            // The two create calls return different pointer types, so each branch is converted to
            // the common one; the conditional needs a single type.
            made[name] = facts.type == Core::geometryTypeName
                             ? OLVSmartPointer<IEOMDynamicObjectInterface>(
                                   core->geometry->createGeometry(name.c_str(), root))
                             : OLVSmartPointer<IEOMDynamicObjectInterface>(
                                   core->geometry->createMeshBody(name.c_str(), root));
        }
        made["Inner"] = core->geometry->createGeometry("Inner", asService(made["V1"]));
        // "Other" has no label and gets no attribute at all, which lets the reading test see an
        // unset attribute as well as stored ones.
        for (const auto& [name, facts] : objects)
            if (!facts.label.empty())
                made[name]->setAttribute("Label",
                                         OLVAny_24_8(UnicodeString::fromUTF8(facts.label)));
        // Runs in key order, M1 to M4. The later check that "Body" lists M1 before M2 depends on
        // this order.
        for (const auto& [name, facts] : meshes) {
            // An empty name, as for M3, becomes an empty pointer, which the service takes as a
            // mesh without owner.
            const auto owner = facts.owner.empty()
                                   ? OLVSmartPointer<IEOMMeshBodyInterface>()
                                   : narrowTo<IEOMMeshBodyInterface>(made[facts.owner]);
            const ArrayPtr1<std::int64_t> ids(facts.nodeIds.data(), facts.nodeIds.size());
            core->geometry->createMesh(
                name.c_str(), narrowTo<IEOMGeometryInterface>(made[facts.geometry]), ids, owner);
        }
        core->models->saveModel(model);
    }
};

TEST_F(CoreEndToEnd, ObjectsMeshesAndOwnersSurviveANewKernel) {
    const std::string path = folder.file("plant.olvm");
    build(path);
    // Nothing of the first kernel is left after this, so whatever is found below comes from the
    // file and not from live objects.
    stopKernel();
    startKernel();

    const auto model = core->models->openModel(path);
    std::map<std::string, OLVSmartPointer<IEOMObjectInterface>> found;
    std::map<std::string, OLVSmartPointer<CAE::IMeshInterface>> foundMeshes;
    for (const auto& stored : model->getAllObjects()) {
        const std::string type = text(stored->typeName());
        // Stored objects of other types have no entry in `objects`, and the name check below would
        // stop the test on them.
        if (type != Core::geometryTypeName && type != Core::meshBodyTypeName)
            continue;
        const auto object = narrowTo<IEOMObjectInterface>(core->factory->wrapStoredObject(stored));
        const std::string name = text(object->getName());
        // Ends the test with the odd name in the message, before `at` could throw for it.
        ASSERT_TRUE(objects.count(name)) << name;
        const ObjectFacts& facts = objects.at(name);
        EXPECT_EQ(text(object->getTypeName()), facts.type);
        EXPECT_EQ(text(stored->parent()->name()), facts.parent);
        const OLVAny_24_8 label =
            narrowTo<IEOMDynamicObjectInterface>(object)->getAttribute("Label");
        // An attribute never set reads back as an empty any, which counts as an empty label; `get`
        // is called only when there is a value.
        EXPECT_EQ(label.isEmpty() ? std::string() : text(label.get<UnicodeString>()), facts.label)
            << name;
        // `narrowTo` raises an exception when an interface is missing, so the narrowings whose
        // result is dropped are still checks of what the object offers.
        if (type == Core::geometryTypeName) {
            (void)narrowTo<IEOMGeometryInterface>(object);
            CAE::IMeshSequence its;
            ASSERT_TRUE(narrowTo<CAE::IGeometryInterface>(object->getCoreObject())
                            ->getMeshes(its)
                            .succeeded());
            for (const auto& mesh : its)
                foundMeshes[text(narrowTo<IDynamicPersistentObjectInterface>(mesh)->name())] = mesh;
        } else {
            (void)narrowTo<IEOMMeshBodyInterface>(object);
            (void)narrowTo<CAE::IMeshBodyInterface>(object->getCoreObject());
        }
        // Keeps the wrapper alive past the loop. The owner check further down needs that, since it
        // compares the address of a newly wrapped owner with this one.
        found[name] = object;
    }
    // Each name found is known to be in `objects`, so equal sizes mean that all five were found.
    EXPECT_EQ(found.size(), objects.size());
    // Must stop the test on a mismatch, because the loop below reads the meshes with `at`.
    ASSERT_EQ(foundMeshes.size(), meshes.size());

    for (const auto& [name, facts] : meshes) {
        SCOPED_TRACE(name);
        const auto& mesh = foundMeshes.at(name);
        EXPECT_EQ(text(narrowTo<IDynamicPersistentObjectInterface>(mesh)->parent()->name()),
                  facts.geometry);
        ArrayPtr1<std::int64_t> ids;
        ASSERT_TRUE(mesh->getNodeIDs(ids).succeeded());
        EXPECT_EQ(idsOf(ids), facts.nodeIds);
        OLVSmartPointer<IPersistentObjectInterface> owner;
        ASSERT_TRUE(mesh->getOwnerObject(owner).succeeded());
        if (facts.owner.empty()) {
            EXPECT_TRUE(owner.isNull());
            continue;
        }
        // The owner comes back as the very mesh body object found above: its live wrapper.
        const auto body = narrowTo<IEOMMeshBodyInterface>(core->factory->wrapStoredObject(owner));
        // The cast brings both sides to the same interface type, so that the comparison is of
        // object identity.
        EXPECT_EQ(static_cast<IEOMObjectInterface*>(body.get()), found.at(facts.owner).get());
    }

    // A body lists the meshes it owns, in the order they were made.
    CAE::IMeshSequence owned;
    ASSERT_TRUE(narrowTo<CAE::IMeshBodyInterface>(found.at("Body")->getCoreObject())
                    ->getMeshes(owned)
                    .succeeded());
    // M1 and M2 only: M3 has no owner and M4 belongs to "Other". The assertion also guards the two
    // index accesses below.
    ASSERT_EQ(owned.size(), 2u);
    EXPECT_EQ(text(narrowTo<IDynamicPersistentObjectInterface>(owned[0])->name()), "M1");
    EXPECT_EQ(text(narrowTo<IDynamicPersistentObjectInterface>(owned[1])->name()), "M2");
}

// What a vertex point asks of its geometry: the node ids of the region of one vertex.
TEST_F(CoreEndToEnd, AVertexGivesTheNodeIdsOfItsMeshes) {
    const auto model = newModel("region.olvm");
    const OLVIService root = asService(model->getRootObject());
    const auto single = core->geometry->createGeometry("Single", root);
    const auto shared = core->geometry->createGeometry("Shared", root);
    const auto bare = core->geometry->createGeometry("Bare", root);
    core->geometry->createMesh("A", single, ArrayPtr1<std::int64_t>{42}, {});
    core->geometry->createMesh("B", shared, ArrayPtr1<std::int64_t>{5, 3}, {});
    core->geometry->createMesh("C", shared, ArrayPtr1<std::int64_t>{3, 9}, {});

    // The region merges the ids of a vertex's meshes, sorted and without repeats: "Shared" has {5,
    // 3} and {3, 9}, which gives {3, 5, 9}. "Bare" has no mesh and gives an empty list, not an
    // error.
    const struct {
        OLVSmartPointer<IEOMGeometryInterface> vertex;
        std::vector<std::int64_t> ids;
    } cases[] = {{single, {42}}, {shared, {3, 5, 9}}, {bare, {}}};
    for (const auto& c : cases) {
        // A new region for each case, so no ids of the previous vertex can carry over.
        GeometryRegion region(false);
        region.setGeometries(
            CAE::IGeometrySequence{narrowTo<CAE::IGeometryInterface>(c.vertex->getCoreObject())});
        EXPECT_EQ(idsOf(region.getNodeIDs(false)), c.ids) << text(c.vertex->getName());
    }
}

TEST_F(CoreEndToEnd, ReleasingEverythingLetsTheKernelUnloadTheCore) {
    build(folder.file("unload.olvm"));
    // Makes the last expectation meaningful: the component was loaded and is gone only after the
    // shutdown.
    ASSERT_TRUE(kernel->isComponentLoaded(Core::coreComponentName));
    // Does by hand the first half of `stopKernel`, which would also destroy the kernel that the
    // two checks below still ask. `TearDown` then shuts the same kernel down a second time.
    core.reset();
    kernel->shutdown();
    EXPECT_EQ(liveCoreObjects(), 0);
    EXPECT_FALSE(kernel->isComponentLoaded(Core::coreComponentName));
}

} // namespace
} // namespace OLV::EOM::CoreTest
