// The geometry service: vertex geometries, mesh bodies and meshes in a model.
#include "CoreTestSupport.h"

namespace OLV::EOM::CoreTest {
namespace {

// Each test gets a fixture of its own, and so a fresh folder, model and root; names such as "V"
// can be used again from test to test.
class GeometryService : public ModelFixture {
protected:
    GeometryService() : ModelFixture("geometry.olvm") {}
};

TEST_F(GeometryService, MakesObjectsOfTheCoreTypes) {
    const auto vertex = core->geometry->createGeometry("V", root);
    const auto body = core->geometry->createMeshBody("B", root);
    EXPECT_EQ(text(vertex->getTypeName()), Core::geometryTypeName);
    EXPECT_EQ(text(body->getTypeName()), Core::meshBodyTypeName);
    EXPECT_EQ(storedOf(vertex)->storedKind(), CAE::StoredObjectKind::Geometry);
    EXPECT_EQ(storedOf(body)->storedKind(), CAE::StoredObjectKind::MeshBody);
    EXPECT_EQ(text(vertex->getManager()->getObjectInterfaceName()), IEOMGeometryInterface::iname);

    // A manager opens an object by name, and wrapping gives its live wrapper.
    const auto manager = vertex->getManager();
    EXPECT_EQ(manager->openObject("V", root).get(),
              static_cast<IEOMObjectInterface*>(vertex.get()));
    EXPECT_EQ(manager->wrapObject(asService(storedOf(vertex))).get(),
              static_cast<IEOMObjectInterface*>(vertex.get()));

    // The last argument is the owner; `{}` passes an empty pointer, and the mesh then reports an
    // empty owner while the call itself succeeds.
    const auto unowned = core->geometry->createMesh("M", vertex, ArrayPtr1<std::int64_t>{4, 2}, {});
    OLVSmartPointer<IPersistentObjectInterface> owner;
    ASSERT_TRUE(unowned->getOwnerObject(owner).succeeded());
    EXPECT_TRUE(owner.isNull());
    // Also shows that a mesh may have no node ids at all.
    const auto owned = core->geometry->createMesh("N", vertex, ArrayPtr1<std::int64_t>{}, body);
    ASSERT_TRUE(owned->getOwnerObject(owner).succeeded());
    // The mesh hands back the stored object of its owner and not the wrapper, so the comparison is
    // with `storedOf(body)`.
    EXPECT_EQ(narrowTo<IDynamicPersistentObjectInterface>(owner).get(), storedOf(body).get());
    CAE::IMeshSequence meshes;
    ASSERT_TRUE(
        narrowTo<CAE::IGeometryInterface>(vertex->getCoreObject())->getMeshes(meshes).succeeded());
    // The geometry lists its meshes whether or not a body owns them, so both M and N count.
    EXPECT_EQ(meshes.size(), 2u);

    // Every service object of the core reports the core's version facts.
    std::string name;
    narrowTo<OLVIServiceInfoInterface>(vertex)->getComponentName(name);
    EXPECT_EQ(name, Core::coreServiceName);
    narrowTo<OLVIServiceInfoInterface>(manager)->getComponentName(name);
    EXPECT_EQ(name, Core::coreServiceName);
}

// Takes a count of the stored objects, sends requests that must each raise an `EOMException`, and
// then checks that neither the count nor the vertex's mesh list has changed.
TEST_F(GeometryService, RefusedRequestsStoreNothing) {
    const auto vertex = core->geometry->createGeometry("V", root);
    // A second model in the same kernel supplies a valid body that is wrong only because it
    // belongs elsewhere.
    const auto otherModel = newModel("other.olvm");
    const auto foreignBody =
        core->geometry->createMeshBody("B", asService(otherModel->getRootObject()));
    // Counted after "V" is made, so the baseline holds all that the setup adds to this model; the
    // foreign body lives in the other one.
    const std::size_t objects = model->getAllObjects().size();

    // Every row breaks one condition and keeps the rest valid, so the error can be traced to it.
    // `core->service` is a live service object, but not one stored in a model.
    const struct {
        const char* what;
        // The lambdas capture by reference and run only in the loop below, inside `eomErrorOf`;
        // the locals they use live to the end of the test.
        std::function<void()> request;
        std::int32_t code; // 0: the store's own error
    } cases[] = {
        {"geometry without parent", [&] { core->geometry->createGeometry("W", {}); },
         Core::CoreError::InvalidArgument},
        {"mesh body under no model object",
         [&] { core->geometry->createMeshBody("B", core->service); },
         Core::CoreError::InvalidArgument},
        {"geometry with a taken name", [&] { core->geometry->createGeometry("V", root); }, 0},
        {"mesh without geometry",
         [&] { core->geometry->createMesh("M", {}, ArrayPtr1<std::int64_t>{1}, {}); },
         Core::CoreError::InvalidArgument},
        {"mesh owned by a body of another model",
         [&] { core->geometry->createMesh("M", vertex, ArrayPtr1<std::int64_t>{1}, foreignBody); },
         Core::CoreError::InvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EOMException e = eomErrorOf(c.request);
        EXPECT_FALSE(e.what().empty());
        // For the taken name only an `EOMException` with a non-empty message is required, as its
        // code comes from the store.
        if (c.code != 0) {
            EXPECT_EQ(e.errorCode, c.code);
        }
    }
    EXPECT_EQ(model->getAllObjects().size(), objects);
    CAE::IMeshSequence meshes;
    ASSERT_TRUE(
        narrowTo<CAE::IGeometryInterface>(vertex->getCoreObject())->getMeshes(meshes).succeeded());
    // Looks at the vertex itself too, since both refused meshes that name a geometry or an owner
    // would have to show up in a mesh list like this one.
    EXPECT_TRUE(meshes.empty());
}

} // namespace
} // namespace OLV::EOM::CoreTest
