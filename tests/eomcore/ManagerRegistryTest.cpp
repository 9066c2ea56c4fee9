// The manager registry: type name to manager, held weakly, newest registration first; and the
// state that all core service objects of a kernel share.
#include "CoreTestSupport.h"

#include "olv/kernel/ServiceAccess.h"

#include <atomic>

namespace OLV::EOM::CoreTest {
namespace {

// A manager of the test's own that passes every call to a real manager and counts the objects
// it wraps, so that the test sees which registration served a request.
class ProbeManager final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                                 IEOMObjectManagerInterface> {
public:
    // `weaklyReferable` false: the probe hides the kernel base's weak-reference support.
    ProbeManager(OLVIFactoryAccess* access, OLVSmartPointer<IEOMObjectManagerInterface> real,
                 std::atomic<int>& destroyed, bool weaklyReferable = true)
        : OLVServiceJoin(access, false), real_(std::move(real)), destroyed_(destroyed),
          weaklyReferable_(weaklyReferable) {}
    // Lets a test see the moment when the last reference goes.
    ~ProbeManager() override { ++destroyed_; }

    // Answers for the manager interfaces itself and leaves the rest to the kernel base. With
    // `weaklyReferable_` false it denies the weak-reference interface before the base can offer
    // it, which is how the refusal in `RefusesRegistrationsItCannotKeep` is brought about.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (id == IEOMObjectManagerInterface::iid ||
            id == IEOMExtensionObjectManagerInterface::iid) {
            *out = static_cast<IEOMObjectManagerInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        if (id == OLVIWeakReferenceSupportInterface::iid && !weaklyReferable_)
            return OLV_INTERFACE_NOT_FOUND;
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "OLV.EOM.CoreTest:ProbeManager"; }

    void registerExtensionFactory(const UnicodeString& n, const OLVIService& f) override {
        real_->registerExtensionFactory(n, f);
    }
    void removeExtensionFactory(const UnicodeString& n) override {
        real_->removeExtensionFactory(n);
    }
    OLVIService getExtensionFactory(const UnicodeString& n) override {
        return real_->getExtensionFactory(n);
    }
    UnicodeString getObjectTypeName() override { return real_->getObjectTypeName(); }
    UnicodeString getManagerInterfaceName() override { return real_->getManagerInterfaceName(); }
    UnicodeString getObjectInterfaceName() override { return real_->getObjectInterfaceName(); }
    OLVSmartPointer<IEOMObjectFactoryInterface> getObjectFactory() override {
        return real_->getObjectFactory();
    }
    OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& n,
                                                      const OLVIService& p) override {
        return real_->createObject(n, p);
    }
    // The one forwarding call that also counts. It counts before it forwards, so a request is
    // noted even if the real manager raises an exception.
    OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) override {
        ++wrapped;
        return real_->wrapObject(stored);
    }
    OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& n,
                                                    const OLVIService& p) override {
        return real_->openObject(n, p);
    }
    void setDebug(std::int64_t level) override { real_->setDebug(level); }
    std::int64_t getDebug(std::int64_t mask) override { return real_->getDebug(mask); }
    bool getUseProxyCache() override { return real_->getUseProxyCache(); }
    OLVIService getModelCache() override { return real_->getModelCache(); }
    void setModelCache(const OLVIService& cache) override { real_->setModelCache(cache); }

    int wrapped = 0;

private:
    // A strong reference: the real manager stays alive as long as the probe does.
    OLVSmartPointer<IEOMObjectManagerInterface> real_;
    // Refers to the counter in the fixture, so a probe must be gone before the fixture is
    // destroyed.
    std::atomic<int>& destroyed_;
    const bool weaklyReferable_;
};

class ManagerRegistry : public CoreFixture {
protected:
    // A probe over the core's own manager of `type`, with one reference.
    OLVSmartPointer<IEOMObjectManagerInterface>
    makeProbe(const UnicodeString& type, ProbeManager*& probe, bool weaklyReferable = true) {
        // The real manager is whatever the registry finds at this moment. Make all probes before
        // registering any: a probe made later would sit on top of an earlier one, both would count
        // the same wrapping, and `servedBy` would name the wrong one. `probe` is a plain pointer
        // for reading `wrapped` and is valid only while a handle keeps the object alive.
        probe = new ProbeManager(narrowTo<OLVIServiceAccess>(core->service)->getFactoryAccess(),
                                 core->registry->findManager(type), destroyed, weaklyReferable);
        return OLVSmartPointer<IEOMObjectManagerInterface>(probe);
    }
    // A stored geometry without live wrapper, so that wrapping it asks a manager.
    OLVSmartPointer<IDynamicPersistentObjectInterface>
    unwrappedGeometry(const OLVSmartPointer<IEOMModelInterface>& model) {
        // The wrapper that `createGeometry` returns is a temporary and goes at the end of this
        // statement; only the stored object is kept.
        return storedOf(core->geometry->createGeometry("V", asService(model->getRootObject())));
    }
    // Which probe served a wrapping: the first, the second, or the core's own manager (0).
    int servedBy(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                 ProbeManager* first, ProbeManager* second) {
        // The counts grow over the whole test, so only their change tells who served. In the
        // second call of the first test they stand at {0, 1} before and {1, 1} after, which gives
        // 1.
        const int before[] = {first->wrapped, second->wrapped};
        // The wrapper is released on return, so the next call finds the stored object unwrapped
        // again and has to ask a manager once more.
        const auto object =
            narrowTo<IEOMGeometryInterface>(core->factory->wrapStoredObject(stored));
        EXPECT_FALSE(object.isNull());
        return first->wrapped > before[0] ? 1 : second->wrapped > before[1] ? 2 : 0;
    }

    std::atomic<int> destroyed{0};
};

TEST_F(ManagerRegistry, TheNewestRegistrationServesUntilItGoes) {
    const UnicodeString type(Core::geometryTypeName);
    // Kept as the reference for the end of the test, when the core's own manager has to be back in
    // service.
    const auto own = core->registry->findManager(type);
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(text(own->getObjectTypeName()), Core::geometryTypeName);
    const auto model = newModel("registry.olvm");
    const auto stored = unwrappedGeometry(model);

    ProbeManager* first = nullptr;
    ProbeManager* second = nullptr;
    auto firstHandle = makeProbe(type, first);
    // Made before the first registration, so that both probes stand directly on the core's own
    // manager.
    auto secondHandle = makeProbe(type, second);
    core->registry->registerManager(type, firstHandle);
    core->registry->registerManager(type, secondHandle);
    EXPECT_EQ(core->registry->findManager(type).get(), secondHandle.get());
    EXPECT_EQ(servedBy(stored, first, second), 2);

    core->registry->unregisterManager(type, secondHandle);
    // The older registration was only covered by the newer one, not replaced, and serves again.
    EXPECT_EQ(core->registry->findManager(type).get(), firstHandle.get());
    EXPECT_EQ(servedBy(stored, first, second), 1);

    // The registry holds managers weakly: a manager released without unregistering is gone.
    core->registry->registerManager(type, secondHandle);
    // One reference is the test's own handle, so registering added none and the reset below
    // destroys the probe.
    EXPECT_EQ(referencesOf(secondHandle), 1);
    // From here on `second` points to a destroyed object and must not be used.
    secondHandle.reset();
    EXPECT_EQ(destroyed, 1);
    // The dead entry is passed over without any unregistering, and the next older live manager
    // answers.
    EXPECT_EQ(core->registry->findManager(type).get(), firstHandle.get());

    core->registry->unregisterManager(type, firstHandle);
    EXPECT_EQ(core->registry->findManager(type).get(), own.get());
    // Unregistering what is not registered changes nothing.
    core->registry->unregisterManager(type, firstHandle);
    // Uses a manager that is registered, but under another type name: it must keep its place
    // there, as the next line checks.
    core->registry->unregisterManager(UnicodeString("Test::Unknown"), own);
    EXPECT_EQ(core->registry->findManager(type).get(), own.get());
}

TEST_F(ManagerRegistry, RefusesRegistrationsItCannotKeep) {
    // No manager is registered for this name, so an empty result at the end shows that none of the
    // refused requests left an entry.
    const UnicodeString type("Test::Type");
    // A valid manager, so that in the second case the empty type name is the only reason to
    // refuse.
    const auto own = core->registry->findManager(UnicodeString(Core::meshBodyTypeName));
    ProbeManager* probe = nullptr;
    const auto unreferable = makeProbe(UnicodeString(Core::meshBodyTypeName), probe, false);
    const struct {
        const char* what;
        std::function<void()> request;
        std::int32_t code;
    } cases[] = {
        {"an empty manager", [&] { core->registry->registerManager(type, {}); },
         Core::CoreError::InvalidArgument},
        {"no type name", [&] { core->registry->registerManager(UnicodeString(), own); },
         Core::CoreError::InvalidArgument},
        {"a manager without weak references",
         [&] { core->registry->registerManager(type, unreferable); },
         Core::CoreError::NoWeakReference},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eomErrorOf(c.request).errorCode, c.code) << c.what;
    // Looking up an unknown type gives an empty pointer and raises nothing.
    EXPECT_TRUE(core->registry->findManager(type).isNull());
    // The refused registration kept no reference to the manager either.
    EXPECT_EQ(referencesOf(unreferable), 1);
}

// Each request of the core gets a service object of its own; registry, proxy cache and models
// are the kernel's, seen alike through all of them.
TEST_F(ManagerRegistry, AllCoreServiceObjectsOfAKernelShareOneState) {
    // Clears the record just before the second core is requested, so the single request counted
    // below is the one made by `CoreHandles`.
    KernelRecords::reset();
    CoreHandles other(*kernel);
    // Proves that these really are two service objects; otherwise the shared state below would
    // show nothing.
    EXPECT_NE(other.service->getInstanceID(), core->service->getInstanceID());
    ASSERT_EQ(KernelRecords::serviceRequests().size(), 1u)
        << "the core asks for no service of its own";
    EXPECT_FALSE(kernel->isComponentLoaded("SharedAdapter_10_0"));

    EXPECT_EQ(other.registry->findManager(UnicodeString(Core::geometryTypeName)).get(),
              core->registry->findManager(UnicodeString(Core::geometryTypeName)).get());
    // Made through `core` and looked up through `other`; the geometry below goes the opposite way,
    // so sharing is seen in both directions.
    const auto model = newModel("shared.olvm");
    ASSERT_EQ(other.models->getOpenModels().size(), 1u);
    EXPECT_EQ(other.models->getOpenModels()[0].get(), model.get());
    const auto geometry = other.geometry->createGeometry("V", asService(model->getRootObject()));
    // The one live object is the geometry made through `other`, counted here by the cache of
    // `core`.
    EXPECT_EQ(core->cache->getLiveObjectCount(), 1);
    EXPECT_EQ(core->cache->lookupObject(storedOf(geometry)).get(),
              static_cast<IEOMObjectInterface*>(geometry.get()));
}

// Object services unregister from their destructors, which may run after the kernel is gone.
TEST_F(ManagerRegistry, AfterShutdownUnregisteringIsHarmlessAndTheRestRefuses) {
    // A second set of handles, held by the test itself, so that it decides when they go.
    auto kept = std::make_unique<CoreHandles>(*kernel);
    const UnicodeString type(Core::geometryTypeName);
    auto manager = kept->registry->findManager(type);
    // Shuts down while `kept`, `manager` and the fixture's `core` still hold objects, the reverse
    // of the usual order.
    kernel->shutdown();

    // Has to return quietly: an exception leaving a destructor would normally end the program.
    kept->registry->unregisterManager(type, manager);
    const std::int32_t code = Core::CoreError::KernelShutDown;
    EXPECT_EQ(eomErrorOf([&] { kept->registry->registerManager(type, manager); }).errorCode, code);
    EXPECT_EQ(eomErrorOf([&] { kept->registry->findManager(type); }).errorCode, code);
    // The empty path plays no part, since the shutdown is what gets reported.
    EXPECT_EQ(eomErrorOf([&] { kept->models->createModel(""); }).errorCode, code);
    EXPECT_EQ(eomErrorOf([&] { kept->cache->getLiveObjectCount(); }).errorCode, code);
    // Releasing the last handles after the shutdown is part of the test. `TearDown` then releases
    // `core` and calls `shutdown` again on the same kernel.
    manager.reset();
    kept.reset();
}

} // namespace
} // namespace OLV::EOM::CoreTest
