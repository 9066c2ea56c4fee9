// The component's service objects: service requests, reference counting, the create
// operations, interface lookup and the forwarding of the common object operations.
#include "SharedFixture.h"

namespace shared_test {
namespace {

using PersistenceFW::DbRepair::IObjectRepairInterface;

// One service object of each kind the component has. The manager and the object are made
// through the create operations as well, whose handles hold the primary interface.
class ServiceObjectTest : public SharedTest {
protected:
    // Members are initialised in the order they are declared, and each one here uses those before
    // it: the manager makes the table, the manager's factory makes madeManager, and the table's
    // stored object is wrapped again as madeObject. Two service objects, table and madeObject,
    // therefore stand over the same stored object.
    ServiceObjectTest()
        : tables(narrowTo<IEOMRealRealTableManagerInterface>(manager(u"Shared::RealRealTable"))),
          table(tables->create(UnicodeString(u"table"), root())),
          madeManager(primaryOf(service)->createRealRealTableManager(tables->getObjectFactory())),
          madeObject(primaryOf(service)->createRealRealTable(
              tables, narrowTo<IDynamicPersistentObjectInterface>(table->getDynObject()),
              Wrapped)) {}
    // Runs before the base destructor, which closes the models and destroys the kernel, so these
    // handles must be given up here. They go in reverse order of their making.
    ~ServiceObjectTest() override {
        madeObject.reset();
        madeManager.reset();
        table.reset();
        tables.reset();
    }

    // The returned vector holds handles of its own while a test loops over it, so tests compare
    // reference counts with one read at the start of the pass instead of a fixed number.
    std::vector<OLVIService> everyKind() const { return {service, madeManager, madeObject}; }

    OLVSmartPointer<IEOMRealRealTableManagerInterface> tables;
    OLVSmartPointer<IEOMRealRealTableInterface> table;
    OLVIService madeManager;
    OLVIService madeObject;
};

// Filters by exact name and keeps the order of the requests, so that a test can index its own
// requests even if others were recorded in between.
std::vector<KernelRecords::ServiceRequest> requestsOf(const std::string& name) {
    std::vector<KernelRecords::ServiceRequest> found;
    for (auto& request : KernelRecords::serviceRequests())
        if (request.name == name)
            found.push_back(request);
    return found;
}

// The service table goes with every request made with options; the form without options
// passes none.
TEST_F(ServiceObjectTest, ServiceRequestsCarryTheServiceTable) {
    const std::string absent = "OLV.Test.NoSuchService";
    // With empty options the table is passed alone as "#=" followed by its name. With options
    // present it is appended instead: "mode=fast" becomes
    // "mode=fast,serviceTable=OLV_EOM_SharedAdapter_10_0_ServiceTable".
    const std::string withTable = std::string("#=") + serviceTable;
    for (const OLVIService& holder : everyKind()) {
        const auto access = narrowTo<OLVIServiceAccess>(holder);
        // Reset on every pass and after the narrowing, so that exactly the five requests below are
        // recorded for this holder.
        KernelRecords::reset();
        OLVResult_24_8 result;
        EXPECT_TRUE(access->getService(absent, "", result).isNull());
        EXPECT_TRUE(result.failed());
        EXPECT_TRUE(access->getService(absent, "mode=fast", result).isNull());
        // The forms without a result argument also answer a missing service with a null handle
        // instead of raising.
        EXPECT_TRUE(access->getService(absent, "").isNull());
        EXPECT_TRUE(access->getService(absent, "a=1,b=2").isNull());
        EXPECT_TRUE(access->getService(absent, result).isNull());
        const auto requests = requestsOf(absent);
        ASSERT_EQ(requests.size(), 5u) << holder->getServiceName();
        EXPECT_EQ(requests[0].options, withTable);
        EXPECT_EQ(requests[1].options, "mode=fast,serviceTable=" + std::string(serviceTable));
        EXPECT_EQ(requests[2].options, withTable);
        EXPECT_EQ(requests[3].options, "a=1,b=2,serviceTable=" + std::string(serviceTable));
        // An absent value is told apart from an empty string here: this form passes no options at
        // all, not empty ones.
        EXPECT_EQ(requests[4].options, std::nullopt);
    }
}

// The counterpart of the test above, with a service that exists: the table added to empty options
// must not keep the kernel from finding the core.
TEST_F(ServiceObjectTest, ARequestWithTheTableReachesTheService) {
    const auto access = narrowTo<OLVIServiceAccess>(asService(table));
    OLVResult_24_8 result;
    const OLVIService core = access->getService("OLV.EOM.EOMCore", "", result);
    EXPECT_TRUE(result.succeeded()) << result.toString(1, 1);
    EXPECT_FALSE(core.isNull());
}

// Every interface of one service object counts on the same reference count.
TEST_F(ServiceObjectTest, AllInterfacesShareOneReferenceCount) {
    for (const OLVIService& holder : everyKind()) {
        // The narrowed handles info and types each add one reference. If the count starts at 2, it
        // reads 4 after them, 5 after addReference and 4 again after releaseReference.
        const std::int32_t before = referencesOf(holder);
        auto info = narrowTo<OLVIServiceInfoInterface>(holder);
        auto types = narrowTo<OLVITypeProviderInterface>(holder);
        EXPECT_EQ(referencesOf(holder), before + 2) << holder->getServiceName();
        info->addReference();
        EXPECT_EQ(referencesOf(holder), before + 3);
        std::int32_t remaining = 0;
        // The reference added through info is given back through types. With a count per
        // interface, remaining would not come out as before + 2. The pair must stay balanced, or
        // the handles would later release too much or too little.
        types->releaseReference(remaining);
        EXPECT_EQ(remaining, before + 2);
        EXPECT_EQ(referencesOf(holder), before + 2);
        EXPECT_EQ(info->getInstanceID(), types->getInstanceID());
        EXPECT_EQ(info->getServiceName(), holder->getServiceName());
    }
}

using ObjectCreate = OLVIService (OLVISharedAdapterServiceAccess::*)(
    const OLVISharedAdapterServiceAccess::Manager&, const OLVISharedAdapterServiceAccess::Stored&,
    ConstructOption);
using ManagerCreate =
    OLVIService (OLVISharedAdapterServiceAccess::*)(const OLVISharedAdapterServiceAccess::Factory&);

// One row for each adapted type. The create operations are kept as member pointers so that the
// same two tests can run over all types without naming one.
struct CreateCase {
    const char* type;
    ObjectCreate createObject;
    ManagerCreate createManager;
    const char* objectServiceName;
    const char* managerServiceName;
};

const CreateCase createCases[] = {
    {"Shared::GeneralizedPoint", &OLVISharedAdapterServiceAccess::createGeneralizedPoint,
     &OLVISharedAdapterServiceAccess::createGeneralizedPointManager,
     "OLV.EOM.SharedAdapter:GeneralizedPoint", "OLV.EOM.SharedAdapter:GeneralizedPointManager"},
    {"Shared::Profile1D", &OLVISharedAdapterServiceAccess::createProfile1D,
     &OLVISharedAdapterServiceAccess::createProfile1DManager, "OLV.EOM.SharedAdapter:Profile1D",
     "OLV.EOM.SharedAdapter:Profile1DManager"},
    {"Shared::Profile1DContainer", &OLVISharedAdapterServiceAccess::createProfile1DContainer,
     &OLVISharedAdapterServiceAccess::createProfile1DContainerManager,
     "OLV.EOM.SharedAdapter:Profile1DContainer", "OLV.EOM.SharedAdapter:Profile1DContainerManager"},
    {"Shared::RealRealTable", &OLVISharedAdapterServiceAccess::createRealRealTable,
     &OLVISharedAdapterServiceAccess::createRealRealTableManager,
     "OLV.EOM.SharedAdapter:RealRealTable", "OLV.EOM.SharedAdapter:RealRealTableManager"},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a failing case by its
// type name; without it, the raw bytes of the struct would be printed.
void PrintTo(const CreateCase& c, std::ostream* out) {
    *out << c.type;
}

class CreateOperationTest : public SharedTest, public ::testing::WithParamInterface<CreateCase> {
protected:
    OLVSmartPointer<IEOMObjectManagerInterface> typeManager() {
        // The length -1 means that the text ends at its null character, and US_INV takes it as
        // invariant characters, which suits these plain ASCII type names.
        return objectService->getManager(UnicodeString(GetParam().type, -1, US_INV));
    }
    OLVSmartPointer<IDynamicPersistentObjectInterface>
    storedOf(const OLVSmartPointer<IEOMObjectInterface>& object) {
        return narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
    }
};

// A create operation hands out a new service object holding exactly one reference, with its
// implementation; releasing it destroys both.
TEST_P(CreateOperationTest, HandsOutOneReferenceThatOwnsTheObject) {
    const auto& c = GetParam();
    const auto typed = typeManager();
    const auto existing = typed->createObject(UnicodeString(u"original"), root());
    const auto stored = storedOf(existing);
    // Taken while typed, existing and stored are alive, so the count differs later only by what
    // the create operations make.
    const std::int64_t before = liveObjects();
    {
        // The inner scope ends the life of made. Its single reference is released there, and the
        // check after the block sees whether the object went with it.
        const OLVIService made = (primaryOf(service)->*c.createObject)(typed, stored, Wrapped);
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made->getServiceName(), c.objectServiceName);
        EXPECT_EQ(referencesOf(made), 1);
        EXPECT_EQ(liveObjects(), before + 1);
        void* implementation = nullptr;
        // The pointer received here is never released, yet the live count must return to its old
        // value, so this lookup must not add a reference.
        ASSERT_EQ(made->getInterface(implementationIdentifier, &implementation), 0);
        EXPECT_EQ(implementation, primaryOf(made)->getImplementation());
        EXPECT_NE(implementation, nullptr);
        // The new object wraps the stored object of existing, so it reports the name given there.
        EXPECT_EQ(narrowTo<IEOMObjectInterface>(made)->getName(), UnicodeString(u"original"));
    }
    EXPECT_EQ(liveObjects(), before);
    {
        const OLVIService made = (primaryOf(service)->*c.createManager)(typed->getObjectFactory());
        EXPECT_EQ(made->getServiceName(), c.managerServiceName);
        EXPECT_EQ(referencesOf(made), 1);
        // The manager must share the factory access of the service that made it, not get one of
        // its own.
        EXPECT_EQ(primaryOf(made)->getFactoryAccess(), primaryOf(service)->getFactoryAccess());
        EXPECT_EQ(narrowTo<IEOMObjectManagerInterface>(made)->getObjectTypeName(),
                  UnicodeString(c.type, -1, US_INV));
    }
    EXPECT_EQ(liveObjects(), before);
}

// An implementation constructor that throws (no stored object) leaves no service object.
TEST_P(CreateOperationTest, AnEmptyStoredObjectLeavesNothing) {
    const auto& c = GetParam();
    const auto typed = typeManager();
    const std::int64_t before = liveObjects();
    const Raised raised = raisedBy([&] {
        // The empty braces pass a null stored object. The line after this one is reached only if
        // the operation wrongly returns, and then records the failure.
        const OLVIService made = (primaryOf(service)->*c.createObject)(typed, {}, Created);
        ADD_FAILURE() << "made " << made->getServiceName();
    });
    EXPECT_EQ(raised.kind, Raised::Kind::EOMError);
    EXPECT_NE(raised.text.find("has no stored object"), std::string::npos) << raised.text;
    // The message must also name the type, which shows that the error comes from this row's own
    // class.
    EXPECT_NE(raised.text.find(c.type), std::string::npos) << raised.text;
    EXPECT_EQ(liveObjects(), before);
}

// Each TEST_P above runs once per row: four rows and two tests give eight runs.
INSTANTIATE_TEST_SUITE_P(EveryType, CreateOperationTest, ::testing::ValuesIn(createCases));

TEST_F(ServiceObjectTest, ManagersAndObjectsShareTheFactoryAccessOfTheObjectService) {
    OLVIFactoryAccess* const access = primaryOf(service)->getFactoryAccess();
    EXPECT_NE(access, nullptr);
    // These handles come from the manager's interfaces and not directly from a create operation,
    // so they are narrowed to the service access. primaryOf is a plain static_cast and fits only
    // handles that already hold the primary interface.
    EXPECT_EQ(narrowTo<OLVIServiceAccess>(asService(tables))->getFactoryAccess(), access);
    EXPECT_EQ(narrowTo<OLVIServiceAccess>(asService(table))->getFactoryAccess(), access);
    for (const OLVIService& holder : everyKind())
        EXPECT_EQ(primaryOf(holder)->getFactoryAccess(), access);
}

// What getInterface answers, from whichever interface of the object it is asked.
struct Answer {
    OLVUUID id;
    const char* name;
    void* expected; // null: not offered
};

// Asks every entry for every identifier, so that the answer is shown not to depend on the
// interface it is asked through. An expected address must come back exactly, while for a null one
// only the return code is checked.
void expectAnswers(const std::vector<void*>& entries, const std::vector<Answer>& answers) {
    for (void* entry : entries) {
        // A void pointer carries no type, so each entry must be the address of an interface of the
        // object. The implementation pointer is therefore only ever an expected answer and not
        // among the entries.
        auto* asked = static_cast<OLVIServiceInterface*>(entry);
        for (const auto& [id, name, expected] : answers) {
            void* found = nullptr;
            const std::int32_t rc = asked->getInterface(id, &found);
            if (expected) {
                EXPECT_EQ(rc, 0) << name;
                EXPECT_EQ(found, expected) << name;
            } else {
                EXPECT_NE(rc, 0) << name;
            }
        }
    }
}

// Returns the bare address for comparison and takes no ownership of it. A failed lookup is
// reported here under the interface's name and yields null.
template <class I> void* lookedUp(const OLVIService& service) {
    void* found = nullptr;
    EXPECT_EQ(service->getInterface(I::iid, &found), 0) << I::iname;
    return found;
}

// An identifier that none of the service objects may answer.
constexpr OLVUUID unknownIdentifier{0x0123456789abcdef, 0xfedcba9876543210};

// Five entries are asked nine questions each, 45 lookups in all. The rows with null make sure that
// the object service does not pose as a manager or as an object.
TEST_F(ServiceObjectTest, ObjectServiceAnswersItsTable) {
    void* implementation = primaryOf(service)->getImplementation();
    void* objectServiceEntry = lookedUp<IEOMObjectServiceInterface>(service);
    void* cleanup = lookedUp<OLVIObjectCleanupInterface>(service);
    void* types = lookedUp<OLVITypeProviderInterface>(service);
    void* info = lookedUp<OLVIServiceInfoInterface>(service);
    EXPECT_NE(implementation, nullptr);
    expectAnswers({service.get(), objectServiceEntry, cleanup, types, info},
                  {{implementationIdentifier, "implementation", implementation},
                   {OLVITypeProviderInterface::iid, "type provider", types},
                   {OLVIServiceInfoInterface::iid, "service info", info},
                   {IEOMObjectServiceInterface::iid, "object service", objectServiceEntry},
                   {OLVIObjectCleanupInterface::iid, "cleanup", cleanup},
                   {OLVIServiceAccess::iid, "service access", lookedUp<OLVIServiceAccess>(service)},
                   {IEOMObjectManagerInterface::iid, "object manager", nullptr},
                   {IEOMObjectInterface::iid, "object", nullptr},
                   {unknownIdentifier, "unknown", nullptr}});
}

// The extension manager, the object manager and the table's own manager interface must all lead to
// one address. The manager interface of another type must be refused, although it shares the same
// general interfaces.
TEST_F(ServiceObjectTest, ManagerAnswersItsTable) {
    const OLVIService& holder = madeManager;
    void* managerEntry = lookedUp<IEOMRealRealTableManagerInterface>(holder);
    void* types = lookedUp<OLVITypeProviderInterface>(holder);
    void* info = lookedUp<OLVIServiceInfoInterface>(holder);
    expectAnswers(
        {holder.get(), managerEntry, types, info, lookedUp<OLVIServiceAccess>(holder)},
        {{implementationIdentifier, "implementation", primaryOf(holder)->getImplementation()},
         {OLVITypeProviderInterface::iid, "type provider", types},
         {OLVIServiceInfoInterface::iid, "service info", info},
         {IEOMExtensionObjectManagerInterface::iid, "extension manager", managerEntry},
         {IEOMObjectManagerInterface::iid, "object manager", managerEntry},
         {IEOMRealRealTableManagerInterface::iid, "own manager", managerEntry},
         {IEOMProfile1DManagerInterface::iid, "another manager", nullptr},
         {IEOMObjectServiceInterface::iid, "object service", nullptr},
         {unknownIdentifier, "unknown", nullptr}});
}

// Five identifiers, from repair to the table's own interface, must give the same address. The
// extended core object is refused here, whereas the profile container in the next test offers it.
TEST_F(ServiceObjectTest, ObjectAnswersItsTable) {
    const OLVIService& holder = madeObject;
    void* objectEntry = lookedUp<IEOMRealRealTableInterface>(holder);
    void* types = lookedUp<OLVITypeProviderInterface>(holder);
    void* info = lookedUp<OLVIServiceInfoInterface>(holder);
    expectAnswers(
        {holder.get(), objectEntry, types, info, lookedUp<OLVIServiceAccess>(holder)},
        {{implementationIdentifier, "implementation", primaryOf(holder)->getImplementation()},
         {OLVITypeProviderInterface::iid, "type provider", types},
         {OLVIServiceInfoInterface::iid, "service info", info},
         {IObjectRepairInterface::iid, "repair", objectEntry},
         {IEOMDependenciesInterface::iid, "dependencies", objectEntry},
         {IEOMObjectInterface::iid, "object", objectEntry},
         {IEOMDynamicObjectInterface::iid, "dynamic object", objectEntry},
         {IEOMRealRealTableInterface::iid, "own interface", objectEntry},
         {IEOMExtendedCoreObjectInterface::iid, "extended core object", nullptr},
         {IEOMProfile1DInterface::iid, "another type", nullptr},
         {IEOMObjectManagerInterface::iid, "object manager", nullptr},
         {unknownIdentifier, "unknown", nullptr}});
}

TEST_F(ServiceObjectTest, ProfileContainerAlsoAnswersAsExtendedCoreObject) {
    const auto containers =
        narrowTo<IEOMProfile1DContainerManagerInterface>(manager(u"Shared::Profile1DContainer"));
    // Made through its manager, because the fixture's ready-made objects are all tables. Here own
    // is the address of the container's own interface, and all three identifiers must lead back to
    // it.
    const auto container = containers->create(UnicodeString(u"container"), root());
    void* own = container.get();
    expectAnswers({own}, {{IEOMExtendedCoreObjectInterface::iid, "extended core object", own},
                          {IEOMDynamicObjectInterface::iid, "dynamic object", own},
                          {IEOMProfile1DContainerInterface::iid, "own interface", own}});
    EXPECT_TRUE(container->isCoreObject());
    // The table serves as the contrast: an object that does not answer as an extended core object
    // does not report itself as a core object either.
    EXPECT_FALSE(table->isCoreObject());
}

// An interface that the implementation's extension answers comes before the tie's own.
TEST_F(ServiceObjectTest, TheImplementationIsAskedFirst) {
    // Extension factories are found by interface name, which the kernel knows once the
    // interface's descriptor exists.
    (void)descriptorOf<OLVITypeProviderInterface>();
    // The tie's own answer is kept before the factory is registered; it is the address that must
    // return once the factory is removed.
    void* own = lookedUp<OLVITypeProviderInterface>(asService(table));
    // The object service itself is registered as the factory, so the table's lookup must now end
    // at the type provider of the service, which the two checks below tell apart from the table's
    // own.
    tables->registerExtensionFactory(UnicodeString(OLVITypeProviderInterface::iname, -1, US_INV),
                                     service);
    void* extended = lookedUp<OLVITypeProviderInterface>(asService(table));
    EXPECT_NE(extended, own);
    EXPECT_EQ(extended, lookedUp<OLVITypeProviderInterface>(service));
    // Removing the factory must take effect on the next lookup, with no answer kept from the time
    // it was registered.
    tables->removeExtensionFactory(UnicodeString(OLVITypeProviderInterface::iname, -1, US_INV));
    EXPECT_EQ(lookedUp<OLVITypeProviderInterface>(asService(table)), own);
}

// An object's aggregation context reaches its aggregation part, which is asked last; the
// object service and the managers keep none.
TEST_F(ServiceObjectTest, ObjectsAggregateThroughTheirContext) {
    (void)descriptorOf<IEOMObjectServiceInterface>();
    tables->registerExtensionFactory(UnicodeString(IEOMObjectServiceInterface::iname, -1, US_INV),
                                     asService(kernel->provider()));
    void* found = nullptr;
    // Registering the factory is not enough by itself: while madeObject has no aggregation
    // context, the lookup must still fail.
    EXPECT_NE(madeObject->getInterface(IEOMObjectServiceInterface::iid, &found), 0);

    // The context is the name of a service. Once it is set, the same lookup on the same object
    // succeeds and gives an object service.
    primaryOf(madeObject)->setAggregationContext(serviceName);
    ASSERT_EQ(madeObject->getInterface(IEOMObjectServiceInterface::iid, &found), 0);
    const OLVSmartPointer<IEOMObjectServiceInterface> aggregated(
        static_cast<IEOMObjectServiceInterface*>(found));
    EXPECT_EQ(aggregated->getServiceName(), "OLV.EOM.SharedAdapter:SharedAdapter");
    // The name above matches the fixture's service, but the address must differ, so the aggregated
    // part is an object service of its own.
    EXPECT_NE(static_cast<void*>(aggregated.get()), lookedUp<IEOMObjectServiceInterface>(service));

    // The model service interface is used for this check because the object service answers
    // IEOMObjectServiceInterface itself, so that lookup would succeed with or without a context.
    for (const OLVIService& holder : {service, madeManager}) {
        primaryOf(holder)->setAggregationContext(serviceName);
        void* none = nullptr;
        EXPECT_NE(holder->getInterface(IEOMModelServiceInterface::iid, &none), 0);
    }
    tables->removeExtensionFactory(UnicodeString(IEOMObjectServiceInterface::iname, -1, US_INV));
}

// The kernel knows the service as "OLV.EOM.SharedAdapter", but the object names itself with its
// class after a colon. Managers and objects follow the same pattern, whichever interface is asked.
TEST_F(ServiceObjectTest, ServiceNamesNameTheImplementationClass) {
    EXPECT_EQ(service->getServiceName(), "OLV.EOM.SharedAdapter:SharedAdapter");
    EXPECT_EQ(tables->getServiceName(), "OLV.EOM.SharedAdapter:RealRealTableManager");
    EXPECT_EQ(table->getServiceName(), "OLV.EOM.SharedAdapter:RealRealTable");
    void* implementation = nullptr;
    ASSERT_EQ(service->getInterface(implementationIdentifier, &implementation), 0);
    EXPECT_EQ(implementation, primaryOf(service)->getImplementation());
}

// A failure of the base library passes through a forward with its type and text, and the
// by-value string is released on the way (the sanitizer build sees a leak otherwise).
TEST_F(ServiceObjectTest, ExceptionsPassThroughForwardsUnchanged) {
    // An empty key must be refused by the implementation; the forward may neither swallow the
    // error nor turn it into another kind.
    const Raised noKey =
        raisedBy([&] { table->saveExtensionData(std::string(), OLVAny_24_8(std::int32_t{1})); });
    EXPECT_EQ(noKey.kind, Raised::Kind::EOMError);
    EXPECT_EQ(noKey.text, "Extension data needs a key");

    // At 200 characters the key is too long for the buffer inside common std::string
    // implementations, so it occupies heap memory, and a copy that is not released shows up as a
    // leak.
    const std::string longKey(200, 'k');
    table->saveExtensionData(longKey, OLVAny_24_8(std::int32_t{7}));
    EXPECT_EQ(table->getExtensionData(longKey).get<std::int32_t>(), 7);

    const auto other = tables->create(UnicodeString(u"other"), root());
    // The name "table" is already used by the fixture's object under the same root, so the
    // renaming must fail.
    const Raised taken = raisedBy([&] { other->setName(UnicodeString(u"table")); });
    EXPECT_EQ(taken.kind, Raised::Kind::EOMError);
    EXPECT_NE(taken.text.find("table"), std::string::npos) << taken.text;
    // A refused renaming must leave the old name in place.
    EXPECT_EQ(other->getName(), UnicodeString(u"other"));

    // Opening a name that does not exist raises an error that contains the name, instead of giving
    // a null handle.
    const Raised missing = raisedBy([&] { tables->open(UnicodeString(u"missing"), root()); });
    EXPECT_EQ(missing.kind, Raised::Kind::EOMError);
    EXPECT_NE(missing.text.find("missing"), std::string::npos) << missing.text;
}

// The common operations reach the object through every interface it is narrowed to.
TEST_F(ServiceObjectTest, CommonOperationsReachTheObjectThroughEveryBase) {
    const auto asObject = narrowTo<IEOMObjectInterface>(asService(table));
    const auto asDynamic = narrowTo<IEOMDynamicObjectInterface>(asService(table));
    // Written through one interface and read through another, so both must reach the same
    // implementation.
    asObject->setName(UnicodeString(u"renamed"));
    EXPECT_EQ(asDynamic->getName(), UnicodeString(u"renamed"));
    EXPECT_EQ(table->getTypeName(), UnicodeString(u"Shared::RealRealTable"));
    asDynamic->setAttribute(UnicodeString(u"Probe"), OLVAny_24_8(std::int64_t{42}));
    // Narrowing must give the address that a plain upcast of the table gives, not a separate
    // object that forwards to it.
    EXPECT_EQ(asObject.get(), static_cast<IEOMObjectInterface*>(table.get()));
    EXPECT_EQ(table->getAttribute(UnicodeString(u"Probe")).get<std::int64_t>(), 42);
    // The object hands back the very manager whose create call made it.
    EXPECT_EQ(table->getManager().get(), static_cast<IEOMObjectManagerInterface*>(tables.get()));
}

} // namespace
} // namespace shared_test
