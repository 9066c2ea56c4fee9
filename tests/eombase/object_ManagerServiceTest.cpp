// Managers (create, open and wrap with their errors, containers, extension factories), the
// object service's registration with the core, the object base constructors, and
// GeometryRegion.
#include "object_TestSupport.h"

#include "olv/eom/GeometryRegion.h"

namespace OLV::EOM::ObjectTest {
namespace {

using ManagerTest = ObjectModelTest;

// Name, type and parent together decide whether a name is taken. The two calls at the end change
// one of them at a time and succeed.
TEST_P(ManagerTest, CreateRefusesATakenNameOfItsTypeUnderTheSameParent) {
    DynamicPtr first = create(u"Name");
    EOMException e = expectEOMError([&] { create(u"Name"); });
    EXPECT_TRUE(mentions(e, {"\"Name\"", "\"Test::Item\""}));
    // The count shows that the refused call left no half-made stored object behind.
    EXPECT_EQ(model->getAllObjects().size(), 2u); // the root and the first object only
    create(u"Name", otherType);                   // another type
    createUnder(first, u"Name");                  // another parent
}

// A manager looks for the name together with its own type, so a Table of another type is as good
// as missing to it. Both errors name the object and the type that was searched for.
TEST_P(ManagerTest, OpenFindsOnlyTheManagersOwnType) {
    DynamicPtr table = create(u"Table");
    impl(table).setReal64DynamicArrayAttribute(u"Values", ArrayPtr1<double>{1.0});
    EOMException wrongType = expectEOMError([&] { open(u"Table", otherType); });
    EXPECT_TRUE(mentions(wrongType, {"\"Table\"", "\"Test::Other\""}));
    EOMException missing = expectEOMError([&] { open(u"Nothing"); });
    EXPECT_TRUE(mentions(missing, {"\"Nothing\"", "\"Test::Item\""}));
    // The failed attempts must leave the existing object and its data as they were.
    EXPECT_EQ(impl(table).getReal64DynamicArrayAttribute(u"Values").size(), 1u);
}

// wrapObject accepts a stored object as well as a wrapper, so the type check is tried with both.
// The message has to name the type found and the type expected.
TEST_P(ManagerTest, WrapRefusesAStoredObjectOfAnotherType) {
    DynamicPtr item = create(u"Item");
    EOMException e =
        expectEOMError([&] { manager(otherType)->wrapObject(asService(item->getDynObject())); });
    EXPECT_TRUE(mentions(e, {"\"Test::Item\"", "\"Test::Other\""}));
    EOMException viaObject =
        expectEOMError([&] { manager(otherType)->wrapObject(asService(item)); });
    EXPECT_TRUE(mentions(viaObject, {"\"Test::Item\"", "\"Test::Other\""}));
    // An empty service is refused with an exception, not answered with a null object.
    EXPECT_ANY_THROW(manager(itemType)->wrapObject(OLVIService()));
}

// A stored object has at most one live wrapper, and opening and wrapping both return it. When it
// is gone they build a new one, and the construct option tells which path did so.
TEST_P(ManagerTest, OpenAndWrapHandOutTheLiveWrapper) {
    DynamicPtr item = create(u"Item");
    EXPECT_EQ(impl(item).getConstructOption(), Created);
    auto cache = narrowTo<IEOMProxyCacheInterface>(factory);
    // Taken while the wrapper is alive, so that an unchanged count later proves that open,
    // wrapObject and quickwrapDPO all reused it.
    const std::int64_t cachedBefore = cache->getLiveObjectCount();
    EXPECT_EQ(open(u"Item"), item);
    EXPECT_EQ(manager(itemType)->wrapObject(asService(item->getDynObject())), ObjectPtr(item));
    ObjectPtr existing;
    // This variant returns the wrapper through its second argument.
    managerImpl(itemType).quickwrapDPO(storedOf(item), existing);
    EXPECT_EQ(existing, ObjectPtr(item));
    EXPECT_EQ(cache->getLiveObjectCount(), cachedBefore); // nothing new was made
    EXPECT_EQ(cache->lookupObject(item->getDynObject()), ObjectPtr(item));

    // The stored object is held on its own while both wrapper pointers are released. One pointer
    // left over would keep the old wrapper alive, and the option would still read Created.
    StoredObject stored = storedOf(item);
    item.reset();
    existing.reset();
    ObjectPtr wrapped = manager(itemType)->wrapObject(asService(stored));
    EXPECT_EQ(impl(wrapped).getConstructOption(), Wrapped);
    // Released again, so that open has to build a wrapper itself and marks it Opened.
    wrapped.reset();
    EXPECT_EQ(impl(open(u"Item")).getConstructOption(), Opened);
}

// Three kinds of service are accepted as a parent. An object and its stored object lead to the
// same parent, and a model stands for its root object.
TEST_P(ManagerTest, AParentMayBeAnObjectAStoredObjectOrAModel) {
    DynamicPtr top = create(u"Top");
    auto& m = managerImpl(itemType);
    StoredObject viaObject = m.createDPO(u"A", asService(top), EOMDataObjects, false, u"", u"");
    StoredObject viaStored =
        m.createDPO(u"B", asService(top->getDynObject()), EOMDataObjects, false, u"", u"");
    StoredObject viaModel =
        m.createDPO(u"C", OLVIService(model.get()), EOMDataObjects, false, u"", u"");
    EXPECT_EQ(viaObject->parent(), storedOf(top));
    EXPECT_EQ(viaStored->parent(), storedOf(top));
    EXPECT_EQ(viaModel->parent(), model->getRootObject());
    // The factory is a valid service but none of the three kinds, so creation fails with an error
    // that names the object and mentions the parent.
    EOMException e = expectEOMError(
        [&] { m.createDPO(u"D", asService(factory), EOMDataObjects, false, u"", u""); });
    EXPECT_TRUE(mentions(e, {"\"D\"", "parent"}));
}

// An object is placed in a container only if three conditions hold together: the flag is true, the
// text names the generic container, and the parent is one. The first call meets all three, and
// each of the others breaks exactly one.
TEST_P(ManagerTest, CreateKeepsTheGroupAndVariantAndPlacesInAGenericContainerWhenAsked) {
    DynamicPtr box = create(u"Box", boxType);
    auto& m = managerImpl(itemType);
    StoredObject placed = m.createDPO(u"Placed", asService(box), EOMGeometryObjects, true,
                                      u"Simulation.GenericContainer", u"v2");
    StoredObject notAsked = m.createDPO(u"NotAsked", asService(box), EOMDataObjects, false,
                                        u"Simulation.GenericContainer", u"");
    StoredObject otherText =
        m.createDPO(u"OtherText", asService(box), EOMDataObjects, true, u"Simulation.Other", u"");
    StoredObject plainParent =
        m.createDPO(u"Loose", root(), EOMDataObjects, true, u"Simulation.GenericContainer", u"");

    // Group and variant are read from the stored object, so they have to be written at creation
    // and not merely kept in the wrapper.
    EXPECT_EQ(StoreAccess::typeGroup(placed), EOMGeometryObjects);
    EXPECT_EQ(StoreAccess::variant(placed), u"v2");
    EXPECT_EQ(placed->container(), storedOf(box));
    EXPECT_TRUE(notAsked->container().isNull());
    EXPECT_TRUE(otherText->container().isNull());
    EXPECT_TRUE(plainParent->container().isNull());
    // Being placed in the container does not replace the parent: whether placed or not, the three
    // objects remain children of the box.
    for (const StoredObject& s : {placed, notAsked, otherText})
        EXPECT_EQ(s->parent(), storedOf(box));
}

TEST_P(ManagerTest, ExtendedCoreObjectsAreGenericContainers) {
    DynamicPtr box = create(u"Box", boxType);
    EXPECT_EQ(storedOf(box)->storedKind(), StoredObjectKind::GenericContainer);
    EXPECT_TRUE(box->isCoreObject());
    EXPECT_FALSE(narrowTo<IGenericContainerInterface>(box->getCoreObject()).isNull());
    // A stored object of the type that is not a container cannot be wrapped as one.
    StoredObject fake = StoreAccess::createObject(
        model->getRootObject(), {boxType, u"Fake", StoredObjectKind::Dynamic, 0, u""});
    EOMException e = expectEOMError([&] { manager(boxType)->wrapObject(asService(fake)); });
    EXPECT_TRUE(mentions(e, {"\"Fake\"", "generic container"}));
}

// The base constructor throws when the stored object is null. There is then no stored object to
// ask for a type, so the Test::Item in the message has to come from the manager.
TEST_P(ManagerTest, AnObjectNeedsAStoredObject) {
    auto self = manager(itemType);
    EOMException e = expectEOMError(
        [&] { ObjectPtr(new ObjectTie<TestObject>(self, StoredObject(), Created, false)); });
    EXPECT_TRUE(mentions(e, {"has no stored object", "Test::Item"}));
}

// Debug bits are read through a mask, so 110 answers 010 for the mask 010 and 0 for the mask 001.
// The model cache is empty until one is set, and the service given is returned unchanged.
TEST_P(ManagerTest, ManagerSettingsAreKept) {
    auto m = manager(itemType);
    EXPECT_EQ(m->getObjectFactory(), factory);
    EXPECT_TRUE(m->getUseProxyCache());
    m->setDebug(0b110);
    EXPECT_EQ(m->getDebug(0b010), 0b010);
    EXPECT_EQ(m->getDebug(0b001), 0);
    EXPECT_TRUE(m->getModelCache().isNull());
    m->setModelCache(asService(factory));
    EXPECT_EQ(m->getModelCache(), asService(factory));
}

// An interface that an extension factory adds to the manager's objects.
class IExtraInterface : public OLVIServiceInterface {
public:
    // getInterface compares requests with this id, while the name below is the key under which the
    // extension is registered with the manager.
    static constexpr OLVUUID iid{0x1234567811112222, 0x3333444455556666};
    static constexpr const char* iname = "Test.IExtra";
    virtual int answer() = 0;

protected:
    // Protected, so that nobody can delete an object through this interface; its lifetime is left
    // to the service it belongs to.
    ~IExtraInterface() = default;
};

class Extra final
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8, IExtraInterface> {
public:
    Extra() : OLVServiceJoin(nullptr, false) {}
    // Adds the extra interface to those of the base class. Requests with another id or a null out
    // are left to the base.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (out && id == IExtraInterface::iid) {
            *out = static_cast<IExtraInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "Test:Extra"; }
    int answer() override { return 42; }
};

// One item lives through the whole test and gains and loses the interface as the factory is
// registered and removed. That only works if the manager is asked at the time of the request.
TEST_P(ManagerTest, ExtensionFactoriesAddInterfacesToTheObjects) {
    (void)descriptorOf<IExtraInterface>(); // the kernel learns the interface's name
    DynamicPtr item = create(u"Item");
    OLVSmartPointer<IExtraInterface> none;
    // With false as the last argument a failed narrow leaves the pointer null instead of throwing,
    // so the missing interface can be checked.
    narrow(none, item, false);
    EXPECT_TRUE(none.isNull());

    // The inner cast picks the IExtraInterface base first, so that the conversion to the common
    // service interface goes through that one.
    OLVIService extension(
        static_cast<OLVIServiceInterface*>(static_cast<IExtraInterface*>(new Extra)));
    manager(itemType)->registerExtensionFactory(u"Test.IExtra", extension);
    EXPECT_EQ(manager(itemType)->getExtensionFactory(u"Test.IExtra"), extension);
    EXPECT_EQ(narrowTo<IExtraInterface>(item)->answer(), 42);

    OLVIService service;
    AggregationType type = AggregationType::None;
    OLVUUIDSequence ids;
    // The call fills the service, the way it is aggregated and the ids it answers for. The service
    // must be the registered one itself, not a copy.
    EXPECT_TRUE(impl(item)
                    .getAggregatedInterface(IExtraInterface::iid, "", service, type, ids)
                    .succeeded());
    EXPECT_EQ(service, extension);
    EXPECT_EQ(type, AggregationType::Delegate);
    EXPECT_EQ(ids, OLVUUIDSequence{IExtraInterface::iid});

    manager(itemType)->removeExtensionFactory(u"Test.IExtra");
    EXPECT_TRUE(manager(itemType)->getExtensionFactory(u"Test.IExtra").isNull());
    OLVSmartPointer<IExtraInterface> gone;
    narrow(gone, item, false);
    EXPECT_TRUE(gone.isNull());
    // After the removal the same request fails. The result carries the interface's name and not
    // just its id, which is why the name had to be made known at the start of the test.
    OLVResult_24_8 failed =
        impl(item).getAggregatedInterface(IExtraInterface::iid, "", service, type, ids);
    EXPECT_TRUE(failed.failed());
    EXPECT_NE(failed.toString(0, 1).find("Test.IExtra"), std::string::npos);

    // Cleared so that the exact count of one line below covers the report alone.
    KernelLog::clear();
    impl(item).reportAggregationError(failed);
    ASSERT_EQ(KernelLog::lines().size(), 1u);
    EXPECT_NE(KernelLog::lines()[0].find("Test.IExtra"), std::string::npos);
}

// Registration has to end in two ways: by an explicit cleanup() and by the destructor. Both are
// checked against the core's registry, and cleanup also against the service's own list.
TEST_P(ManagerTest, TheObjectServiceRegistersItsManagersWithTheCoreAndUnregistersThem) {
    // The list holds pointers, so the fixture's type names are not copied. Printing the name shows
    // which type failed.
    for (const UnicodeString* type : {&itemType, &otherType, &frozenType, &boxType, &shelfType})
        EXPECT_EQ(registry->findManager(*type), manager(*type)) << text(*type);
    // The types are listed in the order in which their managers were added, so the comparison
    // depends on that order.
    EXPECT_EQ(service->getAdaptedTypes(),
              (OLVSequence<UnicodeString>{u"Test::Item", u"Test::Other", u"Test::Frozen",
                                          u"Test::Box", u"Test::Shelf"}));
    EXPECT_EQ(service->managerCount(), 5u);
    EXPECT_EQ(service->getManager(otherType), manager(otherType));
    EXPECT_TRUE(service->getManager(u"Test::Unknown").isNull());

    service->setDebug(7);
    EXPECT_EQ(service->getDebug(2), 2);

    EXPECT_TRUE(service->cleanup().succeeded());
    for (const UnicodeString* type : {&itemType, &otherType, &frozenType, &boxType, &shelfType})
        EXPECT_TRUE(registry->findManager(*type).isNull()) << text(*type);
    EXPECT_TRUE(service->getAdaptedTypes().empty());
    EXPECT_TRUE(service->getManager(itemType).isNull());

    // A second service registers again, and its destructor unregisters.
    auto second = std::make_unique<TestObjectService>();
    // The manager outlives the first service, and its type is free again after the cleanup, so
    // another service can register it.
    second->addManager(manager(itemType));
    EXPECT_EQ(registry->findManager(itemType), manager(itemType));
    // No cleanup() this time: destroying the service has to take the manager out of the registry.
    second.reset();
    EXPECT_TRUE(registry->findManager(itemType).isNull());
}

// The service asks its own managers first and then the registry of the fallback factory. A type
// unknown to both still gives null.
TEST_P(ManagerTest, UnknownTypesGoToTheFallbackFactorysRegistry) {
    OLVSmartPointer<IEOMObjectFactoryInterface> fallback(new TestCore);
    // This manager is built with the fallback as its object factory and registered there only; the
    // service never gets it through addManager.
    auto foreign = OLVSmartPointer<IEOMObjectManagerInterface>(
        new ManagerTie(fallback, u"Test::Foreign", Flavour::Plain));
    narrowTo<IEOMManagerRegistryInterface>(fallback)->registerManager(u"Test::Foreign", foreign);
    service->setFallbackFactory(fallback);
    EXPECT_EQ(service->getManager(u"Test::Foreign"), foreign);
    EXPECT_EQ(service->getManager(itemType), manager(itemType)); // its own managers first
    EXPECT_TRUE(service->getManager(u"Test::Unknown").isNull());
}

// Without an object factory there is no core to register with. The service still keeps such a
// manager and finds it by type, whereas a null manager is refused.
TEST_P(ManagerTest, AManagerWithoutObjectFactoryIsKeptButNotRegistered) {
    auto loose = OLVSmartPointer<IEOMObjectManagerInterface>(
        new ManagerTie({}, u"Test::Loose", Flavour::Plain));
    service->addManager(loose);
    EXPECT_TRUE(registry->findManager(u"Test::Loose").isNull());
    EXPECT_EQ(service->getManager(u"Test::Loose"), loose);
    EXPECT_ANY_THROW(service->addManager({}));
}

// A geometry with meshes of the given node ids, owned by `body` when it is set.
StoredObject geometryWith(const StoredObject& parent, const char16_t* name,
                          const std::vector<std::vector<std::int64_t>>& meshes,
                          const StoredObject& body) {
    // The geometry and its meshes are all created below the same parent and joined through
    // addMesh. A child of a geometry is therefore a separate geometry, not one of its meshes.
    StoredObject geometry = ModelStore::createStoredObject(parent, u"Test::Geometry", u(name),
                                                           StoredObjectKind::Geometry);
    // Numbers the meshes, since names must be unique below a parent: two meshes of G1 become
    // G1-mesh0 and G1-mesh1.
    int n = 0;
    for (const auto& ids : meshes) {
        StoredObject mesh = ModelStore::createStoredObject(
            parent, u"Test::Mesh",
            u(name) + u"-mesh" + UnicodeString::fromUTF8(std::to_string(n++)),
            StoredObjectKind::Mesh);
        auto typed = narrowTo<IMeshInterface>(mesh);
        EXPECT_TRUE(typed->setNodeIDs(ArrayPtr1<std::int64_t>(ids.data(), ids.size())).succeeded());
        // With a null body the mesh stays without an owner, which the filter for owned meshes is
        // tested with.
        if (!body.isNull()) {
            EXPECT_TRUE(typed->setOwnerObject(OLVSmartPointer<IPersistentObjectInterface>(body))
                            .succeeded());
        }
        EXPECT_TRUE(narrowTo<IGeometryInterface>(geometry)->addMesh(typed).succeeded());
    }
    return geometry;
}

// Node ids are collected from the meshes of the geometries, on request from child geometries too,
// then sorted and freed of duplicates.
TEST_P(ManagerTest, AGeometryRegionGivesTheDistinctNodeIdsAscending) {
    StoredObject root = model->getRootObject();
    StoredObject body = ModelStore::createStoredObject(root, u"Test::MeshBody", u"Body",
                                                       StoredObjectKind::MeshBody);
    StoredObject g1 = geometryWith(root, u"G1", {{5, 3, 5}, {11}}, body);
    StoredObject g2 = geometryWith(root, u"G2", {{3, 9}}, body);
    StoredObject bare = geometryWith(root, u"Bare", {}, body);
    StoredObject loose = geometryWith(root, u"Loose", {{100}}, {});
    // Created below G1, so its node 42 may appear only when children are included.
    StoredObject inner = geometryWith(g1, u"Inner", {{42}}, body);

    // Builds a region from the stored geometries and turns the result into a plain vector for
    // comparison.
    auto ids = [](const std::vector<StoredObject>& geometries, bool includeChildren,
                  bool ownedOnly) {
        IGeometrySequence sequence;
        for (const auto& g : geometries)
            sequence.push_back(narrowTo<IGeometryInterface>(g));
        GeometryRegion region(includeChildren);
        region.setGeometries(sequence);
        ArrayPtr1<std::int64_t> found = region.getNodeIDs(ownedOnly);
        // A null array becomes -1, a value none of the meshes uses, so that no array at all can be
        // told apart from an empty one.
        return found.isNull() ? std::vector<std::int64_t>{-1}
                              : std::vector<std::int64_t>(found.begin(), found.end());
    };
    // The meshes give 5, 3, 5, 11 and 3, 9. Both the repeat within one mesh and the 3 shared by
    // two geometries must disappear, which leaves 3, 5, 9, 11.
    EXPECT_EQ(ids({g1, g2}, false, false), (std::vector<std::int64_t>{3, 5, 9, 11}));
    EXPECT_EQ(ids({g1}, true, false), (std::vector<std::int64_t>{3, 5, 11, 42}));
    EXPECT_EQ(ids({bare}, false, false), (std::vector<std::int64_t>{-1})); // no array at all
    EXPECT_EQ(ids({}, false, false), (std::vector<std::int64_t>{-1}));
    // Without the filter the mesh without an owner takes part and adds 100. With it, in the next
    // check, only the ids of G2 remain.
    EXPECT_EQ(ids({loose, g2}, false, false), (std::vector<std::int64_t>{3, 9, 100}));
    EXPECT_EQ(ids({loose, g2}, false, true), (std::vector<std::int64_t>{3, 9}));
}

OLV_OBJECT_SUITE(ManagerTest);

} // namespace
} // namespace OLV::EOM::ObjectTest
