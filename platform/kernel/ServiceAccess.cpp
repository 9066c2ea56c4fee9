/*
 * Implements the base of reference-counted service objects: their lifetime, their interface
 * lookup, their requests for other services and the weak references to them. A request goes to the
 * object's own providers and then to the factory access, which is also told when the object is
 * created and destroyed. Weak references never point at the object itself but at a shared control,
 * which the object detaches in its destructor. The control's mutex and the object's atomic count
 * together decide whether a weak reference can still become a strong one.
 */
#include "olv/kernel/ServiceAccess.h"

#include "KernelInternal.h"
#include "WeakReference.h"

#include <cassert>

namespace OLV {
namespace {

// Holds only the control, so it does not keep the object alive; getService() returns a null
// service once the object is gone.
class WeakReference final : public KernelInternal::KernelObject<OLVIWeakReferenceInterface> {
public:
    explicit WeakReference(WeakControlRef control) noexcept : control_(std::move(control)) {}

    std::string getServiceName() override { return "OLV.Kernel:WeakReference"; }
    OLVIService getService() override { return control_->lock(); }

private:
    WeakControlRef control_;
};

// Asks the object's own providers, latest first, then the kernel through the factory access.
OLVIService requestService(std::vector<OLVSmartPointer<OLVIServiceProviderInterface>> providers,
                           OLVIFactoryAccess* access, const std::string& name,
                           const std::string* options, OLVResult_24_8& result) {
    // Each provider gets a fresh answer, and only the answer that comes with a service reaches the
    // caller, so a provider's failure leaves no trace in result. Providers see missing options as
    // an empty string, while the factory access below receives the null pointer itself.
    for (auto provider = providers.rbegin(); provider != providers.rend(); ++provider) {
        OLVResult_24_8 answer;
        OLVIService service =
            (*provider)->getService(name, options ? *options : std::string(), answer);
        if (!service.isNull()) {
            result = answer;
            return service;
        }
    }
    if (!access) {
        result = OLVResult_24_8(OLV_NO_KERNEL,
                                "Service \"" + name +
                                    "\" is not available: the object has no factory access");
        return OLVIService();
    }
    return access->getService(name, options, result);
}

} // namespace

// Returns the object's single control, creating it on first use, with one hold added for the
// caller.
WeakReferenceControl* WeakReferenceControl::of(OLVServiceAccess_24_8& object) {
    WeakReferenceControl* control = object.weak_.load(std::memory_order_acquire);
    if (!control) {
        auto* fresh = new WeakReferenceControl(&object);
        // Two threads may both find no control and create one. The exchange lets one win; on
        // failure it loads the winner into control, and the loser deletes its own unused copy.
        if (object.weak_.compare_exchange_strong(control, fresh, std::memory_order_acq_rel))
            control = fresh;
        else
            delete fresh;
    }
    // This hold is the caller's, separate from the one behind weak_ that the object's destructor
    // drops.
    control->hold();
    return control;
}

OLVIService WeakReferenceControl::lock() {
    // While this mutex is held, detach() has to wait, so the object's memory stays valid for the
    // reads below.
    std::lock_guard guard(mutex);
    if (!object)
        return OLVIService();
    std::atomic<std::int32_t>& references = object->references_;
    std::int32_t count = references.load(std::memory_order_acquire);
    // Adds a reference only while the count is above zero: 2 becomes 3, but 0 means deletion has
    // begun and must not be undone. A failed exchange reloads count, so the test runs again on the
    // current value.
    while (count > 0) {
        if (references.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return OLVIService::adopt(static_cast<OLVIServiceAccess*>(object));
    }
    return OLVIService();
}

// Only a snapshot: the last reference may go right after a false answer, so use lock() to obtain
// the object.
bool WeakReferenceControl::expired() {
    std::lock_guard guard(mutex);
    return !object || object->references_.load(std::memory_order_acquire) == 0;
}

void WeakReferenceControl::detach() noexcept {
    std::lock_guard guard(mutex);
    object = nullptr;
}

// objectCreated runs from the base constructor, when the derived part does not exist yet, so
// virtual calls made there do not reach derived overrides.
OLVServiceAccess_24_8::OLVServiceAccess_24_8(OLVIFactoryAccess* factoryAccess, bool madeByFactory)
    : instanceId_(KernelInternal::nextInstanceId()), factoryAccess_(factoryAccess) {
    if (factoryAccess_)
        factoryAccess_->objectCreated(this, madeByFactory);
}

OLVServiceAccess_24_8::~OLVServiceAccess_24_8() {
    // Detaching comes before dropping, because weak references may keep the control long after
    // this object. From then on lock() sees a null object and never touches the freed memory.
    if (WeakReferenceControl* control = weak_.exchange(nullptr, std::memory_order_acq_rel)) {
        control->detach();
        control->drop();
    }
    // Cleared by hand because members are otherwise destroyed after this body, which would release
    // the providers after objectDestroyed.
    providers_.clear();
    // Last: the factory access may go with this call, and the component may unload after it.
    if (factoryAccess_)
        factoryAccess_->objectDestroyed(this);
}

void OLVServiceAccess_24_8::addReference() {
    references_.fetch_add(1, std::memory_order_relaxed);
}

void OLVServiceAccess_24_8::releaseReference(std::int32_t& remaining) {
    const std::int32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    assert(left >= 0 && "releaseReference without a reference");
    // Written before the delete, and nothing reads a member after it. Just one thread can see the
    // count reach zero, so the object is deleted once.
    remaining = left;
    if (left == 0)
        delete this;
}

// Adds no reference for the caller and leaves *out untouched when the id is unknown.
std::int32_t OLVServiceAccess_24_8::getInterface(const OLVUUID& id, void** out) {
    if (!out)
        return OLV_INTERFACE_NOT_FOUND;
    // Each branch stores the address of the matching base, which may differ from this. As void*
    // loses the type, the caller must cast back to exactly the interface it asked for.
    auto* access = static_cast<OLVIServiceAccess*>(this);
    if (id == OLVIServiceInterface::iid)
        *out = static_cast<OLVIServiceInterface*>(access);
    else if (id == OLVIServiceAccess::iid)
        *out = access;
    else if (id == OLVIWeakReferenceSupportInterface::iid)
        *out = static_cast<OLVIWeakReferenceSupportInterface*>(this);
    else
        return OLV_INTERFACE_NOT_FOUND;
    return OLV_INTERFACE_FOUND;
}

std::int64_t OLVServiceAccess_24_8::getInstanceID() {
    return instanceId_;
}

OLVIService OLVServiceAccess_24_8::getService(const std::string& name, OLVResult_24_8& result) {
    // Copies the list under the lock and makes the request without it, so a provider may call back
    // into this object, even addNewProvider, without deadlock. The copied smart pointers keep the
    // providers alive meanwhile.
    std::unique_lock lock(providersMutex_);
    auto providers = providers_;
    lock.unlock();
    return requestService(std::move(providers), factoryAccess_, name, nullptr, result);
}

OLVIService OLVServiceAccess_24_8::getService(const std::string& name, const std::string& options,
                                              OLVResult_24_8& result) {
    std::unique_lock lock(providersMutex_);
    auto providers = providers_;
    lock.unlock();
    return requestService(std::move(providers), factoryAccess_, name, &options, result);
}

// Drops the result, so a null service is the only sign of failure.
OLVIService OLVServiceAccess_24_8::getService(const std::string& name, const std::string& options) {
    OLVResult_24_8 ignored;
    return getService(name, options, ignored);
}

OLVIService OLVServiceAccess_24_8::getOLVIService() {
    return OLVIService(static_cast<OLVIServiceInterface*>(static_cast<OLVIServiceAccess*>(this)));
}

// Without a factory access this and the next two getters return a null pointer.
OLVSmartPointer<OLVIServiceProviderInterface> OLVServiceAccess_24_8::getOLVIServiceProvider() {
    return factoryAccess_ ? factoryAccess_->getProvider()
                          : OLVSmartPointer<OLVIServiceProviderInterface>();
}

OLVSmartPointer<OLVIServicePublisherInterface> OLVServiceAccess_24_8::getOLVIServicePublisher() {
    return factoryAccess_ ? factoryAccess_->getPublisher()
                          : OLVSmartPointer<OLVIServicePublisherInterface>();
}

OLVSmartPointer<OLVIServiceFactoryInterface> OLVServiceAccess_24_8::getOLVIServiceFactory() {
    return factoryAccess_ ? factoryAccess_->getFactory()
                          : OLVSmartPointer<OLVIServiceFactoryInterface>();
}

OLVIFactoryAccess* OLVServiceAccess_24_8::getFactoryAccess() {
    return factoryAccess_;
}

void* OLVServiceAccess_24_8::getImplementation() {
    return nullptr;
}

void OLVServiceAccess_24_8::addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface> provider) {
    if (provider.isNull())
        return;
    std::lock_guard lock(providersMutex_);
    providers_.push_back(std::move(provider));
}

std::int32_t OLVServiceAccess_24_8::compareReferenceCount(std::int32_t n) {
    const std::int32_t count = references_.load(std::memory_order_acquire);
    // Gives the sign of count minus n: with a count of 3, n = 1 gives 1, n = 3 gives 0 and n = 5
    // gives -1.
    return (count > n) - (count < n);
}

OLVResult_24_8 OLVServiceAccess_24_8::trackObject() {
    if (!factoryAccess_)
        return OLVResult_24_8(OLV_NO_KERNEL, "The object has no factory access to be tracked by");
    return factoryAccess_->trackObject(this);
}

// Each call makes a new WeakReference, but all of them for one object share the same control.
OLVSmartPointer<OLVIWeakReferenceInterface> OLVServiceAccess_24_8::getWeakReference() {
    WeakControlRef control(WeakReferenceControl::of(*this));
    return OLVSmartPointer<OLVIWeakReferenceInterface>(new WeakReference(std::move(control)));
}

} // namespace OLV
