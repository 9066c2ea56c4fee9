// The object service: what its construction asks of the kernel and the core, and what it
// answers afterwards, with the real core, a core without the object factory and no core.
#include "SharedFixture.h"

#include "olv/eom/ModelStore.h"
#include "olv/eom/core/TestComponents.h"

namespace shared_test {
namespace {

namespace Testing = OLV::EOM::Core::Testing;

// The order is part of the check: the first test compares getAdaptedTypes() with this table index
// by index, so entry i must be the type the service lists at i.
const char16_t* const adaptedTypes[] = {u"Shared::GeneralizedPoint", u"Shared::Profile1D",
                                        u"Shared::Profile1DContainer", u"Shared::RealRealTable"};

TEST_F(SharedTest, AdaptsTheFourTypesInOrderWithAManagerEach) {
    const auto types = objectService->getAdaptedTypes();
    ASSERT_EQ(types.size(), 4u);
    // The size is asserted first because this loop indexes types[0] to types[3]; a shorter list
    // would be read past its end.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(types[i], UnicodeString(adaptedTypes[i]));
        const auto typed = manager(adaptedTypes[i]);
        ASSERT_FALSE(typed.isNull()) << utf8(types[i]);
        EXPECT_EQ(typed->getObjectTypeName(), types[i]);
    }
    // A type the service does not adapt gives a null handle, not an exception.
    EXPECT_TRUE(manager(u"Shared::Unknown").isNull());
    EXPECT_TRUE(narrowTo<OLVIObjectCleanupInterface>(service)->cleanup().succeeded());
    // After cleanup the list itself is empty, while the service object stays usable and still
    // answers calls.
    EXPECT_TRUE(objectService->getAdaptedTypes().empty());
}

TEST_F(SharedTest, ForwardsDebugAndFallbackToTheObjectService) {
    objectService->setDebug(0x0f);
    // The bits asked for, 0x05, both lie within the 0x0f set above, so the answer equals the
    // question.
    EXPECT_EQ(objectService->getDebug(0x05), 0x05);
    // With the core's registry as fallback, a type that another object service adapts is found.
    const auto other = narrowTo<IEOMObjectServiceInterface>(serviceNamed(*kernel, serviceName));
    // The factory must be fetched before the cleanup: afterwards manager() gives a null handle and
    // there is nothing left to ask for it.
    const auto factory = manager(u"Shared::Profile1D")->getObjectFactory();
    narrowTo<OLVIObjectCleanupInterface>(service)->cleanup();
    // Shows that the service's own manager is gone, so that the manager found below can only have
    // come through the fallback.
    EXPECT_TRUE(manager(u"Shared::Profile1D").isNull());
    objectService->setFallbackFactory(factory);
    EXPECT_EQ(manager(u"Shared::Profile1D"),
              other->getManager(UnicodeString(u"Shared::Profile1D")));
}

// Building the object service makes exactly one request of its own: the core, with the table.
TEST(ObjectServiceConstruction, RequestsTheCoreOnceWithTheServiceTable) {
    Kernel kernel;
    // Both components are loaded before the records are reset, so that nothing recorded while
    // loading counts among the requests checked below.
    kernel.loadComponent(component);
    kernel.loadComponent("EOMCore");
    KernelRecords::reset();
    const OLVIService service = serviceNamed(kernel, serviceName);
    const auto requests = KernelRecords::serviceRequests();
    // Asserted, not just expected, because the next lines read requests[0] and requests[1].
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, serviceName); // the test's own request
    EXPECT_EQ(requests[1].name, "OLV.EOM.EOMCore");
    EXPECT_EQ(requests[1].options, std::string("#=") + serviceTable);
    std::vector<std::string> tracked;
    // rfind with position 0 can match only at the start of the name, so this keeps the objects
    // whose names begin with the component's prefix. Comparing whole vectors below also fails on a
    // second tracked object, not only on a missing one.
    for (const std::string& name : KernelRecords::trackedObjects())
        if (name.rfind("OLV.EOM.SharedAdapter:", 0) == 0)
            tracked.push_back(name);
    EXPECT_EQ(tracked, std::vector<std::string>{"OLV.EOM.SharedAdapter:SharedAdapter"});
}

// A core that offers no object factory fails the construction, and nothing of it stays.
TEST(ObjectServiceConstruction, FailsWithACoreWithoutObjectFactory) {
    Kernel kernel(Testing::settingsWithCoreWithoutFactory());
    OLVResult_24_8 result;
    const Raised raised = raisedBy([&] { kernel.getService(serviceName, result); });
    EXPECT_EQ(raised.kind, Raised::Kind::SystemError);
    EXPECT_EQ(raised.code, 2010000001);
    EXPECT_EQ(
        raised.text,
        "Cast from interface OLV.OLVIService to OLV.EOM.IEOMObjectFactory failed. Object does "
        "not implement the desired interface.");
    // The service object was already under construction when the cast failed, so a count of zero
    // shows that the half-built object was taken down again.
    EXPECT_EQ(kernel.liveObjectCount(component), 0);
}

// Without a core the object service is built, and its managers refuse to make objects.
class WithoutCoreTest : public ::testing::Test {
protected:
    WithoutCoreTest() : kernel(Testing::settingsWithoutCore()) {
        service = serviceNamed(kernel, serviceName);
        objectService = narrowTo<IEOMObjectServiceInterface>(service);
        model = ModelStore::forKernel(kernel).createModel(folder.file("bare.olvm"));
    }
    // The handles are released before the kernel shuts down, the model first. The members are then
    // destroyed in reverse order of declaration, which removes the folder last, after the kernel
    // that used the file in it.
    ~WithoutCoreTest() override {
        model.reset();
        objectService.reset();
        service.reset();
        kernel.shutdown();
    }

    TempFolder folder;
    Kernel kernel;
    OLVIService service;
    OLVSmartPointer<IEOMObjectServiceInterface> objectService;
    OLVSmartPointer<IEOMModelInterface> model;
};

TEST_F(WithoutCoreTest, ManagersWithoutObjectFactoryRefuseBeforeMakingAnything) {
    ASSERT_EQ(objectService->getAdaptedTypes().size(), 4u);
    const OLVIService root = asService(model->getRootObject());
    // A stored object named "existing" gives openObject and wrapObject a real target, so their
    // refusal cannot be blamed on a missing object. It is a RealRealTable, yet the managers of the
    // other three types must fail with the same code 3002, which means the factory is checked
    // before name or type.
    const auto stored = ModelStore::createStoredObject(
        model->getRootObject(), UnicodeString(u"Shared::RealRealTable"), UnicodeString(u"existing"),
        PersistenceFW::CAEData::StoredObjectKind::Dynamic);
    // Both counts are taken after the stored object is made, so it belongs to the baseline and the
    // twelve refused calls (four types, three operations) must leave them unchanged.
    const auto objectsBefore = model->getAllObjects().size();
    const std::int64_t liveBefore = kernel.liveObjectCount(component);
    for (const char16_t* type : adaptedTypes) {
        const auto typed = objectService->getManager(UnicodeString(type));
        ASSERT_FALSE(typed.isNull());
        EXPECT_TRUE(typed->getObjectFactory().isNull());
        const std::string typeName = utf8(UnicodeString(type));
        // The lambdas capture typed, root and stored by reference, so they must run within this
        // pass of the loop, as they do below.
        const std::function<void()> operations[] = {
            [&] { typed->createObject(UnicodeString(u"new"), root); },
            [&] { typed->openObject(UnicodeString(u"existing"), root); },
            [&] { typed->wrapObject(asService(stored)); },
        };
        for (const auto& operation : operations) {
            const Raised raised = raisedBy(operation);
            EXPECT_EQ(raised.kind, Raised::Kind::EOMError) << typeName;
            EXPECT_EQ(raised.code, 3002) << typeName;
            EXPECT_EQ(
                raised.text,
                "The manager of \"" + typeName +
                    "\" objects has no object factory: the object-model core service "
                    "\"OLV.EOM.EOMCore\" was not available when its object service was built");
        }
    }
    EXPECT_EQ(model->getAllObjects().size(), objectsBefore);
    EXPECT_EQ(kernel.liveObjectCount(component), liveBefore);
}

} // namespace
} // namespace shared_test
