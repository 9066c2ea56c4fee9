// The four managers: create, open and wrap in their typed and generic forms, the proxy cache,
// and their names.
#include "SharedFixture.h"

namespace shared_test {
namespace {

using PersistenceFW::CAEData::IDynamicPersistentObjectInterface;

// The operations of one manager seen through its object type's common interface, so that one
// table of cases covers the four managers.
struct ManagerCase {
    // Full name including the Shared:: prefix. The fixture uses it to pick the manager, and the
    // service-name check cuts its first eight characters, so a type with another prefix would
    // break that check.
    const char16_t* type;
    const char* interfaceName;
    const char* managerInterfaceName;
    // It has to differ from type, or the foreign wrapper would offer the expected interface and
    // the narrowing would succeed.
    const char16_t* otherType; // a manager of another type, for foreign wrappers
    // The result is the common object interface, not the typed one, so function pointers of one
    // signature fit the four managers.
    OLVSmartPointer<IEOMObjectInterface> (*create)(
        const OLVSmartPointer<IEOMObjectManagerInterface>&, const UnicodeString&,
        const OLVIService&);
    OLVSmartPointer<IEOMObjectInterface> (*open)(const OLVSmartPointer<IEOMObjectManagerInterface>&,
                                                 const UnicodeString&, const OLVIService&);
    OLVSmartPointer<IEOMObjectInterface> (*wrap)(const OLVSmartPointer<IEOMObjectManagerInterface>&,
                                                 const OLVIService&);
};

// Adapts one typed manager interface to the signatures in ManagerCase. Each call narrows the
// general manager pointer again, and the typed result converts to IEOMObjectInterface on return.
template <class ManagerInterface> struct Typed {
    static OLVSmartPointer<IEOMObjectInterface>
    create(const OLVSmartPointer<IEOMObjectManagerInterface>& m, const UnicodeString& name,
           const OLVIService& parent) {
        return narrowTo<ManagerInterface>(m)->create(name, parent);
    }
    static OLVSmartPointer<IEOMObjectInterface>
    open(const OLVSmartPointer<IEOMObjectManagerInterface>& m, const UnicodeString& name,
         const OLVIService& parent) {
        return narrowTo<ManagerInterface>(m)->open(name, parent);
    }
    static OLVSmartPointer<IEOMObjectInterface>
    wrap(const OLVSmartPointer<IEOMObjectManagerInterface>& m, const OLVIService& stored) {
        return narrowTo<ManagerInterface>(m)->wrap(stored);
    }
};

// ManagerInterface appears in no parameter, so callers must name it explicitly. Both interface
// names come from the interface classes themselves, and the two type names are spelled by hand.
template <class ManagerInterface>
ManagerCase managerCase(const char16_t* type, const char16_t* otherType) {
    return {type,
            ManagerInterface::Object::iname,
            ManagerInterface::iname,
            otherType,
            &Typed<ManagerInterface>::create,
            &Typed<ManagerInterface>::open,
            &Typed<ManagerInterface>::wrap};
}

// The otherType values form a ring: each row names the type of the row before it, and the first
// names the last. A new row has to keep type and otherType different.
const ManagerCase managerCases[] = {
    managerCase<IEOMGeneralizedPointManagerInterface>(u"Shared::GeneralizedPoint",
                                                      u"Shared::RealRealTable"),
    managerCase<IEOMProfile1DManagerInterface>(u"Shared::Profile1D", u"Shared::GeneralizedPoint"),
    managerCase<IEOMProfile1DContainerManagerInterface>(u"Shared::Profile1DContainer",
                                                        u"Shared::Profile1D"),
    managerCase<IEOMRealRealTableManagerInterface>(u"Shared::RealRealTable",
                                                   u"Shared::Profile1DContainer"),
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ManagerCase. It makes a failing case show its type name instead of raw bytes.
void PrintTo(const ManagerCase& c, std::ostream* out) {
    *out << utf8(UnicodeString(c.type));
}

class SharedManagerTest : public SharedTest, public ::testing::WithParamInterface<ManagerCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in
    // the initialisers.
    SharedManagerTest()
        : typed(manager(GetParam().type)),
          cache(narrowTo<IEOMProxyCacheInterface>(typed->getObjectFactory())) {}
    // Lets go of the cache and then the manager before the SharedTest destructor runs.
    ~SharedManagerTest() override {
        cache.reset();
        typed.reset();
    }

    // Goes from a wrapper to the stored object behind it, seen through the interface that gives
    // access to liveWrapper and setLiveWrapper.
    static OLVSmartPointer<IDynamicPersistentObjectInterface>
    storedOf(const OLVSmartPointer<IEOMObjectInterface>& o) {
        return narrowTo<IDynamicPersistentObjectInterface>(o->getDynObject());
    }

    // Must be declared before cache: members are initialised in declaration order, and cache is
    // obtained from this manager's object factory.
    OLVSmartPointer<IEOMObjectManagerInterface> typed;
    OLVSmartPointer<IEOMProxyCacheInterface> cache;
};

TEST_P(SharedManagerTest, AnswersItsNamesWithCopies) {
    const auto& c = GetParam();
    UnicodeString type = typed->getObjectTypeName();
    EXPECT_EQ(type, UnicodeString(c.type));
    // The interface names are narrow strings. The length -1 means null-terminated, and US_INV
    // converts invariant characters without a codepage converter.
    EXPECT_EQ(typed->getObjectInterfaceName(), UnicodeString(c.interfaceName, -1, US_INV));
    EXPECT_EQ(typed->getManagerInterfaceName(), UnicodeString(c.managerInterfaceName, -1, US_INV));
    // Changes the caller's string and asks the manager again. A manager that handed out its own
    // string would now answer with the suffix.
    type.append(u"changed");
    EXPECT_EQ(typed->getObjectTypeName(), UnicodeString(c.type));
    // Dropping the eight characters of "Shared::" turns "Shared::Profile1D" into
    // "OLV.EOM.SharedAdapter:Profile1DManager". The manager also goes through an untyped service
    // and back, which checks that it can be narrowed again.
    EXPECT_EQ(narrowTo<IEOMObjectManagerInterface>(asService(typed))->getServiceName(),
              "OLV.EOM.SharedAdapter:" + utf8(UnicodeString(c.type)).substr(8) + "Manager");
}

// create always makes a new service object and enters it in the proxy cache once.
TEST_P(SharedManagerTest, CreateMakesANewObjectAndCachesIt) {
    const auto& c = GetParam();
    // The counts are compared as differences, so objects already cached or live before the test do
    // not matter.
    const std::int64_t cachedBefore = cache->getLiveObjectCount();
    const std::int64_t liveBefore = liveObjects();
    const auto first = c.create(typed, UnicodeString(u"first"), root());
    const auto second = c.create(typed, UnicodeString(u"second"), root());
    EXPECT_NE(first, second);
    // Both wrappers are still held here, so the live count and the cache count must each have
    // grown by exactly two.
    EXPECT_EQ(liveObjects(), liveBefore + 2);
    EXPECT_EQ(cache->getLiveObjectCount(), cachedBefore + 2);
    // The wrapper can be reached in two ways, through the cache by its stored object and through
    // the stored object's own link. Both must lead to the same instance.
    EXPECT_EQ(cache->lookupObject(first->getDynObject()), first);
    EXPECT_EQ(storedOf(first)->liveWrapper(), first);
    EXPECT_EQ(first->getName(), UnicodeString(u"first"));
    EXPECT_EQ(first->getTypeName(), UnicodeString(c.type));
    EXPECT_EQ(first->getInterfaceName(), UnicodeString(c.interfaceName, -1, US_INV));
    // The typed result is the object's own interface.
    void* own = nullptr;
    ASSERT_EQ(first->getInterface(descriptorOf<IEOMObjectInterface>().identifier, &own), 0);
    // Compares addresses, so an interface answered from a different base subobject of the same
    // object would fail.
    EXPECT_EQ(own, first.get());
}

// open and wrap give back the live wrapper as it is, without making or caching anything.
TEST_P(SharedManagerTest, OpenAndWrapReturnTheLiveWrapper) {
    const auto& c = GetParam();
    // Keeps the wrapper alive for the whole test. If it were released, the calls below would have
    // to make a new one.
    const auto created = c.create(typed, UnicodeString(u"live"), root());
    const std::int64_t cachedBefore = cache->getLiveObjectCount();
    const std::int64_t liveBefore = liveObjects();
    EXPECT_EQ(c.open(typed, UnicodeString(u"live"), root()), created);
    // wrap takes either the stored object or the wrapper itself as its service, and both must lead
    // to the same wrapper.
    EXPECT_EQ(c.wrap(typed, asService(created->getDynObject())), created);
    EXPECT_EQ(c.wrap(typed, asService(created)), created);
    EXPECT_EQ(typed->openObject(UnicodeString(u"live"), root()), created);
    EXPECT_EQ(typed->wrapObject(asService(created->getDynObject())), created);
    EXPECT_EQ(liveObjects(), liveBefore);
    EXPECT_EQ(cache->getLiveObjectCount(), cachedBefore);
}

// Once the wrapper is gone, open and wrap make a new one, with the stored data kept.
TEST_P(SharedManagerTest, OpenAndWrapMakeANewWrapperOnceTheOldIsGone) {
    const auto& c = GetParam();
    // Declared outside the block so that the stored object stays held after its wrapper is
    // released.
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
    std::int64_t firstId = 0;
    {
        const auto created = c.create(typed, UnicodeString(u"again"), root());
        // Written through the first wrapper and read through the second, which shows that the tag
        // belongs to the stored data and not to the wrapper.
        created->setTag(UnicodeString(u"kept"), OLVAny_24_8(std::int32_t{5}));
        stored = storedOf(created);
        // Keeps the number and not a pointer, since a pointer would hold the wrapper alive past
        // the block.
        firstId = created->getInstanceID();
    }
    // The rest of the test depends on this: holding the stored object must not keep its wrapper
    // alive.
    EXPECT_TRUE(stored->liveWrapper().isNull());
    const std::int64_t cachedBefore = cache->getLiveObjectCount();
    std::int64_t openedId = 0;
    {
        const auto opened = c.open(typed, UnicodeString(u"again"), root());
        openedId = opened->getInstanceID();
        EXPECT_NE(openedId, firstId);
        EXPECT_EQ(opened->getTag(UnicodeString(u"kept")).get<std::int32_t>(), 5);
        EXPECT_EQ(cache->getLiveObjectCount(), cachedBefore + 1);
        EXPECT_EQ(stored->liveWrapper(), opened);
    }
    // The opened wrapper has gone as well, so wrapObject starts from the stored object alone. The
    // next wrapObject call finds this wrapper live and must return it.
    const auto wrapped = typed->wrapObject(asService(stored));
    EXPECT_NE(wrapped->getInstanceID(), openedId);
    EXPECT_EQ(wrapped->getName(), UnicodeString(u"again"));
    EXPECT_EQ(typed->wrapObject(asService(stored)), wrapped);
}

// The generic forms give the same objects as the typed ones, seen through IEOMObjectInterface.
TEST_P(SharedManagerTest, GenericFormsGiveTheSameObjects) {
    const auto& c = GetParam();
    const auto created = typed->createObject(UnicodeString(u"generic"), root());
    // Stops the test here, because the following lines dereference created.
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ(created->getTypeName(), UnicodeString(c.type));
    EXPECT_EQ(c.open(typed, UnicodeString(u"generic"), root()), created);
    EXPECT_EQ(typed->openObject(UnicodeString(u"generic"), root()), created);
    EXPECT_EQ(typed->wrapObject(asService(created)), created);
}

// A live wrapper that does not offer the manager's object interface makes open and wrap raise
// the narrowing failure.
TEST_P(SharedManagerTest, AForeignWrapperRaisesTheNarrowingFailure) {
    const auto& c = GetParam();
    const auto own = c.create(typed, UnicodeString(u"mine"), root());
    const auto foreign = manager(c.otherType)->createObject(UnicodeString(u"foreign"), root());
    const auto stored = storedOf(own);
    // Makes the stored object of this type name a wrapper of another type as its live one, which
    // is what open and wrap then find and try to narrow.
    stored->setLiveWrapper(foreign);
    const std::string expected = "Cast from interface OLV.OLVIService to " +
                                 std::string(c.interfaceName) +
                                 " failed. Object does not implement the desired interface.";
    // The typed open, the typed wrap and the generic open must all fail with the same kind, code
    // and text.
    for (const auto& operation : std::vector<std::function<void()>>{
             [&] { c.open(typed, UnicodeString(u"mine"), root()); },
             [&] { c.wrap(typed, asService(stored)); },
             [&] { typed->openObject(UnicodeString(u"mine"), root()); },
         }) {
        const Raised raised = raisedBy(operation);
        EXPECT_EQ(raised.kind, Raised::Kind::SystemError);
        // The failure base 2010000000 plus getInterface code 1, the code for an interface that the
        // object does not implement.
        EXPECT_EQ(raised.code, 2010000001);
        EXPECT_EQ(raised.text, expected);
    }
    // Links the stored object to its real wrapper again before the local pointers are released.
    stored->setLiveWrapper(own);
}

// Runs the six tests above for each of the four table rows, 24 in total.
INSTANTIATE_TEST_SUITE_P(EveryManager, SharedManagerTest, ::testing::ValuesIn(managerCases));

} // namespace
} // namespace shared_test
