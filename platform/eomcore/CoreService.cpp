/*
 * Answers the calls of the core's service interfaces by passing them on to shared parts. Manager
 * and cache calls go through the kernel's CoreState, which is held weakly and locked for each
 * call; model calls use the kernel's ModelStore or the model itself. Wrapping prefers a live
 * wrapper, and otherwise the registered manager of the stored type makes one. cacheObject then
 * records a wrapper both on the stored object and in the proxy cache.
 */
#include "CoreService.h"

#include "CoreSupport.h"
#include "Meshes.h"

#include "olv/eom/ModelStore.h"

#include <utility>

namespace OLV::EOM::Core {
namespace {

void requireModel(const OLVSmartPointer<IEOMModelInterface>& model, const char* operation) {
    if (model.isNull())
        throwEOMError(CoreError::InvalidArgument,
                      std::string(operation) + " was given an empty model");
}

// The model must not be empty; closeModel calls requireModel first. For the path a.dat the error
// reads: The model "a.dat" is not open in this kernel.
std::string modelText(const OLVSmartPointer<IEOMModelInterface>& model) {
    return model->isInMemory() ? std::string("in memory")
                               : "\"" + narrowText(model->getPath()) + "\"";
}

} // namespace

CoreService::CoreService(OLVIFactoryAccess* access) : OLVServiceJoin(access, true) {
    state_ = CoreState::forFactoryAccess(access);
    trackObject().releaseDataReference();
}

// Takes the state as given instead of asking forFactoryAccess for it. makeOwnManagers builds its
// factory this way while it holds managersMutex_; the public constructor would lead back into
// makeOwnManagers, which would lock that same non-recursive mutex again.
CoreService::CoreService(OLVIFactoryAccess* access, std::weak_ptr<CoreState> state)
    : OLVServiceJoin(access, false), state_(std::move(state)) {}

OLVIService CoreService::createOwn(OLVIFactoryAccess* access, std::weak_ptr<CoreState> state) {
    return OLVIService(static_cast<OLVIServiceAccess*>(new CoreService(access, std::move(state))));
}

// The returned pointer is strong, so a caller's temporary keeps the state alive to the end of its
// full expression, even if the kernel lets go of it meanwhile.
std::shared_ptr<CoreState> CoreService::state() const {
    std::shared_ptr<CoreState> state = state_.lock();
    if (!state)
        throwKernelShutDown();
    return state;
}

Kernel& CoreService::kernel() {
    Kernel* kernel = getFactoryAccess()->getKernel();
    if (!kernel || kernel->isShutDown())
        throwKernelShutDown();
    return *kernel;
}

OLVIService
CoreService::wrapStoredObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) {
    const auto object = narrowTo<IDynamicPersistentObjectInterface>(stored);
    // A stored object that is not a dynamic one gives an empty result, while a dynamic one of an
    // unserved type raises further down.
    if (object.isNull())
        return {};
    if (const OLVSmartPointer<IEOMObjectInterface> live = object->liveWrapper(); !live.isNull())
        return narrowTo<OLVIServiceInterface>(live);

    const UnicodeString typeName = object->typeName();
    const OLVSmartPointer<IEOMObjectManagerInterface> manager = state()->registry().find(typeName);
    // Empty also when the type had managers but all of them are gone, since the registry holds
    // them weakly.
    if (manager.isNull())
        throwEOMError(CoreError::UnservedType, unservedTypeMessage(narrowText(typeName)));
    const OLVSmartPointer<IEOMObjectInterface> wrapped = manager->wrapObject(asService(object));
    // A manager that does not enter its objects itself still gets one live wrapper per object.
    if (!wrapped.isNull() && manager->getUseProxyCache() && object->liveWrapper().isNull())
        cacheObject(wrapped);
    return narrowTo<OLVIServiceInterface>(wrapped);
}

void CoreService::cacheObject(const OLVSmartPointer<IEOMObjectInterface>& object) {
    if (object.isNull())
        throwEOMError(CoreError::InvalidArgument,
                      "An empty object cannot be entered in the proxy cache");
    const auto stored = narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
    if (stored.isNull())
        throwEOMError(CoreError::InvalidArgument, "The object \"" + narrowText(object->getName()) +
                                                      "\" has no stored object to be cached for");
    // This call and state() can both throw, so they run before setLiveWrapper: a wrapper without a
    // weak reference, or a kernel already gone, leaves the stored object unmarked.
    OLVSmartPointer<OLVIWeakReferenceInterface> weak =
        weakReferenceOf(object, "the wrapper \"" + narrowText(object->getName()) + "\"");
    const std::shared_ptr<CoreState> shared = state();
    stored->setLiveWrapper(object);
    shared->proxies().enter(stored, std::move(weak));
}

// Looks but never builds: where wrapStoredObject would turn to a manager, this returns whatever
// the stored object has as its live wrapper, possibly empty.
OLVSmartPointer<IEOMObjectInterface>
CoreService::lookupObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) {
    const auto object = narrowTo<IDynamicPersistentObjectInterface>(stored);
    if (object.isNull())
        return {};
    if (OLVSmartPointer<IEOMObjectInterface> cached = state()->proxies().lookup(object);
        !cached.isNull())
        return cached;
    return object->liveWrapper();
}

std::int64_t CoreService::getLiveObjectCount() {
    return state()->proxies().liveCount();
}

void CoreService::registerManager(const UnicodeString& typeName,
                                  const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    state()->registry().add(typeName, manager);
}

void CoreService::unregisterManager(const UnicodeString& typeName,
                                    const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    // Object services unregister from their destructors, possibly after the kernel is gone.
    if (const std::shared_ptr<CoreState> state = state_.lock())
        state->registry().remove(typeName, manager);
}

OLVSmartPointer<IEOMObjectManagerInterface>
CoreService::findManager(const UnicodeString& typeName) {
    return state()->registry().find(typeName);
}

OLVSmartPointer<IEOMModelInterface> CoreService::createModel(const std::string& path) {
    return ModelStore::forKernel(kernel()).createModel(path);
}

OLVSmartPointer<IEOMModelInterface> CoreService::openModel(const std::string& path) {
    if (path.empty())
        throwEOMError(CoreError::InvalidArgument, "A model cannot be opened without a file path");
    return ModelStore::forKernel(kernel()).openModel(path);
}

void CoreService::saveModel(const OLVSmartPointer<IEOMModelInterface>& model) {
    requireModel(model, "saveModel");
    model->save();
}

void CoreService::closeModel(const OLVSmartPointer<IEOMModelInterface>& model) {
    requireModel(model, "closeModel");
    ModelStore& store = ModelStore::forKernel(kernel());
    // Matches by address, so `model` must be the very object the store lists; another model with
    // the same path does not count. Returning right after the close also keeps the loop from
    // stepping on through a list that may have changed.
    for (const OLVSmartPointer<IEOMModelInterface>& open : store.openModels()) {
        if (open.get() == model.get()) {
            store.closeModel(model);
            return;
        }
    }
    throwEOMError(CoreError::ModelNotOpen,
                  "The model " + modelText(model) + " is not open in this kernel");
}

IEOMModelSequence CoreService::getOpenModels() {
    IEOMModelSequence models;
    for (OLVSmartPointer<IEOMModelInterface>& model : ModelStore::forKernel(kernel()).openModels())
        models.push_back(std::move(model));
    return models;
}

OLVSmartPointer<IEOMGeometryInterface> CoreService::createGeometry(const UnicodeString& name,
                                                                   const OLVIService& parent) {
    // createObject raises when `parent` is not an object of a model; narrowTo only turns the
    // general object interface into the typed one.
    return narrowTo<IEOMGeometryInterface>(state()->geometryManager()->createObject(name, parent));
}

OLVSmartPointer<IEOMMeshBodyInterface> CoreService::createMeshBody(const UnicodeString& name,
                                                                   const OLVIService& parent) {
    return narrowTo<IEOMMeshBodyInterface>(state()->meshBodyManager()->createObject(name, parent));
}

OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface> CoreService::createMesh(
    const UnicodeString& name, const OLVSmartPointer<IEOMGeometryInterface>& geometry,
    const ArrayPtr1<std::int64_t>& nodeIds, const OLVSmartPointer<IEOMMeshBodyInterface>& owner) {
    // The qualifier is needed: plain createMesh would find this member first, and the call would
    // recurse without end.
    return Core::createMesh(name, geometry, nodeIds, owner);
}

} // namespace OLV::EOM::Core
