// What the object-model base class suites share: a small core (object factory, proxy cache and
// manager registry) as a service object, object and manager ties built the way components build
// theirs (OLVServiceJoin + EOMObjectOperations), test object types, and a fixture with a kernel,
// an object service holding the managers and a model file in a temporary folder.
#pragma once

#include "TestSupport.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/EOMObject.h"
#include "olv/eom/EOMObjectManager.h"
#include "olv/eom/EOMObjectOperations.h"
#include "olv/eom/EOMObjectService.h"
#include "olv/eom/ModelStore.h"
#include "olv/eom/StoreAccess.h"
#include "olv/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OLV::EOM::ObjectTest {

using olv_test::TempFolder;

using namespace PersistenceFW::CAEData;
using StoreAccess::StoredObject;
using ObjectPtr = OLVSmartPointer<IEOMObjectInterface>;
using DynamicPtr = OLVSmartPointer<IEOMDynamicObjectInterface>;

inline UnicodeString u(const char16_t* text) {
    return UnicodeString(text);
}
inline std::string text(const UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Runs `action` and returns the EOMException it raises (failing the test when it raises none).
template <class F> EOMException expectEOMError(F&& action) {
    // Only EOMException is caught. Another exception type leaves this function and fails the test
    // in the test framework, so a wrong kind of error is not mistaken for the expected one.
    try {
        action();
    } catch (const EOMException& e) {
        return e;
    }
    // ADD_FAILURE records the failure without leaving the function, which a function returning a
    // value needs. The caller then carries on with a default-constructed exception.
    ADD_FAILURE() << "no EOMException was raised";
    return EOMException();
}

// Plain, case-sensitive substring search that stops at the first part not found and quotes it with
// the whole message. The order of the parts in the message does not matter, and an empty list
// succeeds.
inline ::testing::AssertionResult mentions(const OLVException_24& e,
                                           std::initializer_list<std::string> parts) {
    for (const std::string& part : parts)
        if (e.what().find(part) == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << e.what() << "\" does not mention \"" << part << "\"";
    return ::testing::AssertionSuccess();
}

// The core: wraps stored objects through the registered managers, caches wrappers in the
// stored objects' weak registry, keeps managers weakly by type name (newest first).
class TestCore final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                             IEOMObjectFactoryInterface, IEOMProxyCacheInterface,
                                             IEOMManagerRegistryInterface> {
public:
    TestCore() : OLVServiceJoin(nullptr, false) {}

    // The class inherits several interfaces, and each has its own address inside the object. The
    // cast must therefore happen before the pointer becomes a void*; storing plain `this` would
    // hand out the wrong address for some of them.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (!out)
            return OLV_INTERFACE_NOT_FOUND;
        if (id == IEOMObjectFactoryInterface::iid)
            *out = static_cast<IEOMObjectFactoryInterface*>(this);
        else if (id == IEOMProxyCacheInterface::iid)
            *out = static_cast<IEOMProxyCacheInterface*>(this);
        else if (id == IEOMManagerRegistryInterface::iid)
            *out = static_cast<IEOMManagerRegistryInterface*>(this);
        else
            return OLVServiceAccess_24_8::getInterface(id, out);
        return OLV_INTERFACE_FOUND;
    }
    std::string getServiceName() override { return "Test:Core"; }

    // A stored object that already has a live wrapper gets that same wrapper back, so two callers
    // share one object. Otherwise the manager registered for its type name builds one, and
    // TestManager::make reports it back through cacheObject, where the next call finds it.
    OLVIService
    wrapStoredObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) override {
        auto dynamic = narrowTo<IDynamicPersistentObjectInterface>(stored);
        if (ObjectPtr live = dynamic->liveWrapper(); !live.isNull())
            return asService(live);
        auto manager = findManager(dynamic->typeName());
        if (manager.isNull())
            throwEOMError(1, "No object manager serves the stored type \"" +
                                 text(dynamic->typeName()) + "\"");
        return asService(manager->wrapObject(OLVIService(dynamic.get())));
    }

    void cacheObject(const ObjectPtr& object) override {
        ++cached;
        narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject())->setLiveWrapper(object);
    }
    ObjectPtr lookupObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) override {
        return narrowTo<IDynamicPersistentObjectInterface>(stored)->liveWrapper();
    }
    std::int64_t getLiveObjectCount() override { return cached; }

    // A type name may be registered more than once. New entries go to the back, and the lookups
    // walk from the back, so the latest one wins. Holding a weak reference means that registering
    // does not keep a manager alive.
    void registerManager(const UnicodeString& typeName,
                         const OLVSmartPointer<IEOMObjectManagerInterface>& manager) override {
        registrations.push_back(
            {typeName, narrowTo<OLVIWeakReferenceSupportInterface>(manager)->getWeakReference()});
    }
    // Removes at most one entry, the newest that matches both the name and the manager. An older
    // registration of the same type then becomes the one findManager returns.
    void unregisterManager(const UnicodeString& typeName,
                           const OLVSmartPointer<IEOMObjectManagerInterface>& manager) override {
        for (auto r = registrations.rbegin(); r != registrations.rend(); ++r)
            if (r->typeName == typeName && same(r->manager, manager)) {
                // A reverse iterator refers to the element just before its base(), while erase
                // needs a forward iterator to the element itself. With three entries and r at the
                // last, r.base() is end() and std::next(r).base() is index 2. The erase
                // invalidates the loop's iterators, hence the immediate return.
                registrations.erase(std::next(r).base());
                return;
            }
    }
    OLVSmartPointer<IEOMObjectManagerInterface>
    findManager(const UnicodeString& typeName) override {
        // An entry whose manager is gone is passed over, not treated as the answer: if the newer
        // of two registrations has died, the older one still serves the type. The result is empty
        // when no live manager is left.
        for (auto r = registrations.rbegin(); r != registrations.rend(); ++r)
            if (r->typeName == typeName)
                if (OLVIService alive = r->manager->getService(); !alive.isNull())
                    return narrowTo<IEOMObjectManagerInterface>(alive);
        return {};
    }

    struct Registration {
        UnicodeString typeName;
        OLVSmartPointer<OLVIWeakReferenceInterface> manager;
    };
    std::vector<Registration> registrations;
    std::int64_t cached = 0;

private:
    // Takes a strong pointer first, so the manager cannot disappear during the comparison, and
    // narrows it to the same interface as the argument so that like is compared with like. A dead
    // reference matches nothing.
    static bool same(const OLVSmartPointer<OLVIWeakReferenceInterface>& weak,
                     const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
        OLVIService alive = weak->getService();
        return !alive.isNull() && narrowTo<IEOMObjectManagerInterface>(alive) == manager;
    }
};

// Every updateReference that reaches a test object's own rule, in call order.
struct ReferenceCall {
    std::string object;
    std::uint64_t index;
    // True for a call that sets the reference, false for one that clears it.
    bool set;
    // Whether a non-null reference was passed, which is independent of `set`: a clearing call may
    // carry one or not.
    bool withReference;
};
// One list for the whole test process, because the objects that write to it are created deep
// inside the managers. SetUp empties it; a test that counts calls also clears it after its own
// preparation.
inline std::vector<ReferenceCall>& referenceCalls() {
    static std::vector<ReferenceCall> calls;
    return calls;
}

// The plain test type: dependency tracking on, read-only when its manager says so. Its own
// updateReference records the call and runs the base rule.
class TestObject : public EOMDynamicObject {
public:
    TestObject(OLVIServiceAccess* sa, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
               const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
               ConstructOption option, bool readOnly)
        : EOMDynamicObject(sa, manager, stored, option, true, readOnly) {}

    void updateReference(OLVSmartPointer<IPersistentObjectInterface> reference, std::uint64_t index,
                         bool set) {
        // Recorded before the base rule runs, so a call that ends in an exception is still listed.
        // It also has to come before the std::move below, which gives `reference` away and would
        // spoil the null test.
        referenceCalls().push_back({text(getName()), index, set, !reference.isNull()});
        EOMObject::updateReference(std::move(reference), index, set);
    }

    // Records the setup calls that generate makes, and whether the model was generating.
    void updateCacheData() override {
        // An object named Item is listed as "Item" when the call comes during generate and as
        // "Item (outside generate)" otherwise, so comparing the list checks both the order and the
        // moment of the calls.
        setupCalls().push_back(text(getName()) + (isInGenerate() ? "" : " (outside generate)"));
        EOMObject::updateCacheData();
    }
    static std::vector<std::string>& setupCalls() {
        static std::vector<std::string> calls;
        return calls;
    }
};

// A container type: its stored object is a generic container.
class TestContainer : public EOMExtendedCoreObject {
public:
    TestContainer(OLVIServiceAccess* sa, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                  const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                  ConstructOption option, bool ownsCore)
        : EOMExtendedCoreObject(sa, manager, stored, option, ownsCore) {}
};

// An object tie the way a component builds one.
template <class Impl, class Interface = IEOMDynamicObjectInterface>
class ObjectTie final
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                            EOMObjectOperations<ObjectTie<Impl, Interface>, Interface, Impl>> {
    using Join = OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                EOMObjectOperations<ObjectTie<Impl, Interface>, Interface, Impl>>;

public:
    // Hands the tie itself to the implementation as its service access, ahead of the caller's
    // arguments. The join base is already constructed at this point, because bases are initialised
    // before members.
    template <class... Args>
    explicit ObjectTie(Args&&... args)
        : Join(nullptr, false), impl_(std::make_unique<Impl>(this, std::forward<Args>(args)...)) {}

    // The tie keeps ownership, so the pointer is good only while something holds the tie.
    Impl* implementationObject() const { return impl_.get(); }

    // The implementation is asked first and its answer wins. Next come the interfaces the tie
    // serves itself, then the service base class.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (impl_->getInterface(id, out) == OLV_INTERFACE_FOUND)
            return OLV_INTERFACE_FOUND;
        // These ids all receive the same Interface pointer. That works as long as the listed
        // interfaces share one address with Interface; a type that inherits them side by side
        // would need a separate cast for each.
        if (out && (id == PersistenceFW::DbRepair::IObjectRepairInterface::iid ||
                    id == IEOMDependenciesInterface::iid || id == IEOMObjectInterface::iid ||
                    id == IEOMDynamicObjectInterface::iid || id == Interface::iid)) {
            *out = static_cast<Interface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "Test:Object"; }

private:
    std::unique_ptr<Impl> impl_;
};

// What a test manager makes.
enum class Flavour { Plain, ReadOnly, Container, UnownedContainer };

// Creating, wrapping and opening share one pattern: obtain the stored object by a helper of the
// base class, then let make() build the matching tie. The flavour, fixed at construction, decides
// which helpers and which tie are used.
class TestManager : public EOMObjectManager {
public:
    TestManager(OLVIServiceAccess* sa, const OLVSmartPointer<IEOMObjectFactoryInterface>& factory,
                UnicodeString typeName, Flavour flavour)
        : EOMObjectManager(sa, factory), typeName_(std::move(typeName)), flavour_(flavour) {}

    UnicodeString getObjectTypeName() override { return typeName_; }
    UnicodeString getManagerInterfaceName() override { return u"Test.I" + typeName_ + u"Manager"; }
    UnicodeString getObjectInterfaceName() override { return u"Test.I" + typeName_; }

    // A stored object that was just created cannot have a wrapper yet, so unlike the two methods
    // below this one goes straight to make().
    ObjectPtr createObject(const UnicodeString& name, const OLVIService& parent) override {
        StoredObject stored =
            isContainer() ? createExtendedCore(name, parent, EOMDataObjects, false, u"", u"")
                          : createDPO(name, parent, EOMDataObjects, true,
                                      u"Simulation.GenericContainer", u"");
        return make(stored, Created);
    }
    // The helper fills `existing` when the stored object already has a wrapper. That one is
    // returned and no second tie is made; `stored` is used only when `existing` stays null.
    ObjectPtr wrapObject(const OLVIService& service) override {
        ObjectPtr existing;
        StoredObject stored = isContainer() ? wrapExtendedCore(service, existing, u"")
                                            : wrapDPO(service, existing, u"");
        return existing.isNull() ? make(stored, Wrapped) : existing;
    }
    // Works in two steps: openDPO finds the stored object by name under the parent, and
    // quickwrapDPO looks for a wrapper it may already have. Opening the same name twice can thus
    // return the same object.
    ObjectPtr openObject(const UnicodeString& name, const OLVIService& parent) override {
        ObjectPtr existing;
        StoredObject stored = quickwrapDPO(openDPO(name, parent, u""), existing);
        return existing.isNull() ? make(stored, Opened) : existing;
    }

    using EOMObjectManager::createDPO;
    using EOMObjectManager::createExtendedCore;
    using EOMObjectManager::openDPO;
    using EOMObjectManager::quickwrapDPO;
    using EOMObjectManager::wrapDPO;
    using EOMObjectManager::wrapExtendedCore;

private:
    bool isContainer() const {
        return flavour_ == Flavour::Container || flavour_ == Flavour::UnownedContainer;
    }

    ObjectPtr make(const StoredObject& stored, ConstructOption option) {
        // Objects are given the interface of the surrounding ManagerTie, reached through the
        // service access, and not a pointer to this implementation class.
        auto self = narrowTo<IEOMObjectManagerInterface>(getServiceAccess()->getOLVIService());
        ObjectPtr object;
        // The flavour becomes one flag of the tie's implementation. Container gives ownsCore true
        // and UnownedContainer false; ReadOnly gives readOnly true and Plain false.
        if (isContainer())
            object = ObjectPtr(
                new ObjectTie<TestContainer>(self, stored, option, flavour_ == Flavour::Container));
        else
            object = ObjectPtr(
                new ObjectTie<TestObject>(self, stored, option, flavour_ == Flavour::ReadOnly));
        // The one place where new wrappers are cached, for all three ways of getting an object.
        // Without it a later wrap or open would not find this wrapper and would build another. The
        // factory must therefore also offer the proxy cache interface, as both cores are expected
        // to.
        if (auto factory = getObjectFactory(); !factory.isNull())
            narrowTo<IEOMProxyCacheInterface>(factory)->cacheObject(object);
        return object;
    }

    UnicodeString typeName_;
    Flavour flavour_;
};

// The reference-counted shell around a TestManager. It holds the manager by value, passes itself
// in as the service access and forwards the interface calls, so both have the same lifetime.
class ManagerTie final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                               IEOMObjectManagerInterface> {
public:
    ManagerTie(const OLVSmartPointer<IEOMObjectFactoryInterface>& factory,
               const UnicodeString& typeName, Flavour flavour)
        : OLVServiceJoin(nullptr, false), impl_(this, factory, typeName, flavour) {}

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (out && (id == IEOMObjectManagerInterface::iid ||
                    id == IEOMExtensionObjectManagerInterface::iid)) {
            *out = static_cast<IEOMObjectManagerInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "Test:Manager"; }

    void registerExtensionFactory(const UnicodeString& n, const OLVIService& f) override {
        impl_.registerExtensionFactory(n, f);
    }
    void removeExtensionFactory(const UnicodeString& n) override {
        impl_.removeExtensionFactory(n);
    }
    OLVIService getExtensionFactory(const UnicodeString& n) override {
        return impl_.getExtensionFactory(n);
    }
    UnicodeString getObjectTypeName() override { return impl_.getObjectTypeName(); }
    UnicodeString getManagerInterfaceName() override { return impl_.getManagerInterfaceName(); }
    UnicodeString getObjectInterfaceName() override { return impl_.getObjectInterfaceName(); }
    OLVSmartPointer<IEOMObjectFactoryInterface> getObjectFactory() override {
        return impl_.getObjectFactory();
    }
    ObjectPtr createObject(const UnicodeString& n, const OLVIService& p) override {
        return impl_.createObject(n, p);
    }
    ObjectPtr wrapObject(const OLVIService& s) override { return impl_.wrapObject(s); }
    ObjectPtr openObject(const UnicodeString& n, const OLVIService& p) override {
        return impl_.openObject(n, p);
    }
    void setDebug(std::int64_t level) override { impl_.setDebug(level); }
    std::int64_t getDebug(std::int64_t mask) override { return impl_.getDebug(mask); }
    bool getUseProxyCache() override { return impl_.getUseProxyCache(); }
    OLVIService getModelCache() override { return impl_.getModelCache(); }
    void setModelCache(const OLVIService& cache) override { impl_.setModelCache(cache); }

    // Gives tests the implementation class, whose storage helpers are not part of the manager
    // interface.
    TestManager& impl() { return impl_; }

private:
    TestManager impl_;
};

// Makes addManager callable from the fixture, which fills the service from outside.
class TestObjectService : public EOMObjectService {
public:
    TestObjectService() : EOMObjectService(nullptr) {}
    using EOMObjectService::addManager;
};

// Items and others both use the Plain flavour. Having two names for the same behaviour lets tests
// check filtering by type and references between types.
inline const UnicodeString itemType = OLV_USTR_ALIAS(u"Test::Item");
inline const UnicodeString otherType = OLV_USTR_ALIAS(u"Test::Other");
// Served by the ReadOnly flavour.
inline const UnicodeString frozenType = OLV_USTR_ALIAS(u"Test::Frozen");
// Boxes own their core and shelves do not, which decides whether deleting the object also removes
// what is stored.
inline const UnicodeString boxType = OLV_USTR_ALIAS(u"Test::Box");
inline const UnicodeString shelfType = OLV_USTR_ALIAS(u"Test::Shelf");

// Which core serves the objects: the small one above, or the real core service "OLV.EOM.EOMCore"
// that the kernel loads from the component folder.
enum class CoreKind { Test, Real };

// Becomes the last part of the test name, as in "BothCores/ReferenceTest.SomeTest/TestCore". The
// framework wants these parts unique and made of letters, digits and underscores.
inline std::string coreName(const ::testing::TestParamInfo<CoreKind>& info) {
    return info.param == CoreKind::Test ? "TestCore" : "RealCore";
}

// Instantiates a suite of ObjectModelTest for both cores.
#define OLV_OBJECT_SUITE(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(BothCores, Suite, ::testing::Values(CoreKind::Test, CoreKind::Real),  \
                             coreName)

// A kernel, a core, an object service with the managers of the five test types, and a model
// file in a temporary folder. reopen() saves, shuts the kernel down and opens the file again in
// a new kernel, with new managers.
class ObjectModelTest : public ::testing::TestWithParam<CoreKind> {
protected:
    // The call lists outlive a single test, so they are emptied before anything can write to them.
    // The kernel has to exist before the model, because the model store is looked up per kernel.
    void SetUp() override {
        referenceCalls().clear();
        TestObject::setupCalls().clear();
        path = folder.file("model.olvm");
        start();
        model = ModelStore::forKernel(*kernel).createModel(path);
    }
    void TearDown() override { stop(); }

    // Called by SetUp and again by reopen(), so it relies on stop() having emptied the members. It
    // leaves the model alone: the caller creates or opens one afterwards.
    void start() {
        kernel = std::make_unique<Kernel>();
        if (GetParam() == CoreKind::Test) {
            factory = OLVSmartPointer<IEOMObjectFactoryInterface>(new TestCore);
            // The downcast is valid only in this branch, where the object was made one line
            // earlier. With the real core the pointer stays null, so tests that use it must check
            // which core is running.
            core = static_cast<TestCore*>(factory.get());
        } else {
            OLVResult_24_8 result;
            factory = narrowTo<IEOMObjectFactoryInterface>(
                kernel->getService("OLV.EOM.EOMCore", "", result));
            ASSERT_FALSE(factory.isNull()) << result.toString(1, 1);
        }
        // The same core object seen through another interface, so the registry can be queried
        // without knowing which core is in use.
        registry = narrowTo<IEOMManagerRegistryInterface>(factory);
        service = std::make_unique<TestObjectService>();
        for (auto [type, flavour] :
             {std::pair{itemType, Flavour::Plain}, std::pair{otherType, Flavour::Plain},
              std::pair{frozenType, Flavour::ReadOnly}, std::pair{boxType, Flavour::Container},
              std::pair{shelfType, Flavour::UnownedContainer}}) {
            auto tie =
                OLVSmartPointer<IEOMObjectManagerInterface>(new ManagerTie(factory, type, flavour));
            // Keyed by the UTF-8 form of the type name. The map is what manager() searches; the
            // service gets the same tie.
            managers[text(type)] = tie;
            service->addManager(tie);
        }
    }
    // The order matters: the model, the managers, the service and the core are released while the
    // kernel is still running, and only then is it shut down and destroyed. The null check lets
    // this run when there is no kernel.
    void stop() {
        model.reset();
        managers.clear();
        service.reset();
        registry.reset();
        factory.reset();
        // Does not own the core, so it would dangle once the factory pointer is released.
        core = nullptr;
        if (kernel)
            kernel->shutdown();
        kernel.reset();
    }
    // Saves the model and opens it again in a new kernel; the caller drops its objects first.
    void reopen() {
        // stop() does not save, so changes made since the last save would be lost without this
        // call.
        model->save();
        stop();
        start();
        model = ModelStore::forKernel(*kernel).openModel(path);
    }

    // A type name that start() did not register makes at() throw std::out_of_range instead of
    // returning an empty pointer.
    OLVSmartPointer<IEOMObjectManagerInterface> manager(const UnicodeString& type) {
        return managers.at(text(type));
    }
    TestManager& managerImpl(const UnicodeString& type) {
        // Valid because start() puts nothing but ManagerTie objects into the map.
        return static_cast<ManagerTie*>(manager(type).get())->impl();
    }
    OLVIService root() { return OLVIService(model->getRootObject().get()); }

    DynamicPtr create(const char16_t* name, const UnicodeString& type = itemType) {
        return narrowTo<IEOMDynamicObjectInterface>(manager(type)->createObject(u(name), root()));
    }
    DynamicPtr createUnder(const ObjectPtr& parent, const char16_t* name,
                           const UnicodeString& type = itemType) {
        return narrowTo<IEOMDynamicObjectInterface>(
            manager(type)->createObject(u(name), asService(parent)));
    }
    // Looks under the model's root, where create() puts its objects. One made by createUnder has
    // another parent and has to be opened through the manager with that parent.
    DynamicPtr open(const char16_t* name, const UnicodeString& type = itemType) {
        return narrowTo<IEOMDynamicObjectInterface>(manager(type)->openObject(u(name), root()));
    }
    static StoredObject storedOf(const ObjectPtr& object) {
        return narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
    }
    // The implementation object behind a test object's interface.
    static TestObject& impl(const ObjectPtr& object) {
        IEOMDynamicObjectInterface* typed = narrowTo<IEOMDynamicObjectInterface>(object).get();
        return *static_cast<ObjectTie<TestObject>*>(typed)->implementationObject();
    }

    // Declared first and therefore destroyed last, after the members that work with the model file
    // inside it.
    TempFolder folder;
    std::string path;
    std::unique_ptr<Kernel> kernel;
    TestCore* core = nullptr; // the object behind `factory` when it is the test core
    OLVSmartPointer<IEOMManagerRegistryInterface> registry;
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    std::unique_ptr<TestObjectService> service;
    std::map<std::string, OLVSmartPointer<IEOMObjectManagerInterface>> managers;
    OLVSmartPointer<IEOMModelInterface> model;
};

} // namespace OLV::EOM::ObjectTest
