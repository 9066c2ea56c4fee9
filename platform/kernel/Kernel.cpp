/*
 * Runs a kernel: it loads component libraries, takes the factories they publish, serves objects by
 * name and tears everything down in a fixed order. Kernel is a thin front for KernelCore, which
 * owns the tables. A request goes through serve to the newest factory of that name; if there is
 * none, the component mapped to the name is loaded and the search repeated. Components reach the
 * core through publisher, provider and FactoryAccess objects that hold it weakly. FactoryAccess
 * also counts live objects, which decides at shutdown which libraries can be closed.
 */
#include "olv/kernel/Kernel.h"

#include "KernelInternal.h"
#include "WeakReference.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#ifndef OLV_DEFAULT_COMPONENT_DIR
#error "OLV_DEFAULT_COMPONENT_DIR names the fallback component folder"
#endif

namespace OLV {
namespace {

using KernelInternal::KernelObject;
using KernelInternal::raiseSystemError;
using LiveCount = std::atomic<std::int64_t>;
using ComponentInit = std::int32_t (*)(OLVSmartPointer<OLVIServicePublisherInterface>&);

constexpr const char* shutDownReason = "the kernel is shut down";
// A component must export this function. It receives the publisher for its factories and returns 0
// on success.
constexpr const char* componentInitSymbol = "OLV_Comp_Init";

class KernelCore;

// A text as shown in messages: bytes that are not printable (NUL included) as \xNN.
std::string printable(const std::string& text) {
    std::string shown;
    // Read as unsigned char, so bytes from 0x80 up fail the printable test and do not turn
    // negative. A line feed is shown as \x0a, and a multi-byte character as one escape per byte.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            shown += static_cast<char>(c);
        } else {
            // Room for a backslash, an x, two hexadecimal digits and the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        }
    }
    return shown;
}

// Makes sure that the next push_back does not reallocate and so cannot fail for lack of memory.
// Capacity goes from 0 to 8, then doubles: a full list of 8 grows to 16.
template <class T> void reserveOneMore(std::vector<T>& list) {
    if (list.size() == list.capacity())
        list.reserve(std::max<std::size_t>(8, 2 * list.size()));
}

// Fills the result and returns the empty service in one step, so callers can write a refusal as a
// single return.
OLVIService failedService(OLVResult_24_8& result, std::int32_t code, const std::string& text) {
    result = OLVResult_24_8(code, text);
    return OLVIService();
}

// Why a component base name is refused, or null: names are file names in the component
// folders, never paths.
const char* invalidNameReason(const std::string& name) {
    if (name.empty())
        return "the name is empty";
    // A std::string can carry a NUL, but dlopen reads the path only up to it and would look for a
    // different file than the one checked.
    if (name.find('\0') != std::string::npos)
        return "the name contains a NUL character";
    if (name.find('/') != std::string::npos)
        return "the name contains a path separator";
    // Refused anywhere in the name, so "a..b" is turned down too.
    if (name.find("..") != std::string::npos)
        return "the name contains \"..\"";
    return nullptr;
}

std::string quotedComponent(const std::string& baseName) {
    return "\"" + printable(baseName) + "\"";
}

[[noreturn]] void raiseLoadError(const std::string& baseName, const std::string& cause) {
    raiseSystemError(OLV_COMPONENT_NOT_LOADED,
                     "Cannot load component " + quotedComponent(baseName) + ": " + cause);
}

// Keeps one failing step from stopping the rest of the shutdown. The kernel's exceptions need
// their own handler because their what() returns a std::string and they do not derive from
// std::exception.
void runGuarded(const char* what, const std::function<void()>& action) {
    try {
        action();
    } catch (const OLVException_24& e) {
        KernelLog::write(std::string("OLV kernel: ") + what + " failed at shutdown: " + e.what());
    } catch (const std::exception& e) {
        KernelLog::write(std::string("OLV kernel: ") + what + " failed at shutdown: " + e.what());
    } catch (...) {
        KernelLog::write(std::string("OLV kernel: ") + what + " failed at shutdown");
    }
}

// One is made for each loaded component, so that publish knows whose factory it gets without
// asking the factory. The core's own publisher carries an empty component name.
class KernelPublisher final : public KernelObject<OLVIServicePublisherInterface> {
public:
    KernelPublisher(std::weak_ptr<KernelCore> core, std::string component)
        : core_(std::move(core)), component_(std::move(component)) {}

    std::string getServiceName() override { return "OLV.Kernel:ServicePublisher"; }
    OLVResult_24_8 publishFactory(const std::string& serviceName,
                                  OLVFactory_24_8* factory) override;

private:
    const std::weak_ptr<KernelCore> core_;
    const std::string component_; // the component whose factories this publisher takes
};

class KernelProvider final : public KernelObject<OLVIServiceProviderInterface> {
public:
    explicit KernelProvider(std::weak_ptr<KernelCore> core) : core_(std::move(core)) {}

    std::string getServiceName() override { return "OLV.Kernel:ServiceProvider"; }
    OLVIService getService(const std::string& name, const std::string& options,
                           OLVResult_24_8& result) override;

private:
    const std::weak_ptr<KernelCore> core_;
};

// The kernel's side of one published factory. It lives while the kernel holds it or any
// object made under it is alive, so that leftover objects never point to freed memory.
class FactoryAccess final : public OLVIFactoryAccess {
public:
    FactoryAccess(std::weak_ptr<KernelCore> core, std::string component,
                  std::shared_ptr<LiveCount> live,
                  OLVSmartPointer<OLVIServicePublisherInterface> publisher,
                  OLVSmartPointer<OLVIServiceProviderInterface> provider, OLVFactory_24_8* factory)
        : core_(std::move(core)), component_(std::move(component)), live_(std::move(live)),
          publisher_(std::move(publisher)), provider_(std::move(provider)), factory_(factory) {}

    OLVIService getService(const std::string& name, const std::string* options,
                           OLVResult_24_8& result) override;
    OLVSmartPointer<OLVIServiceProviderInterface> getProvider() override { return provider_; }
    OLVSmartPointer<OLVIServicePublisherInterface> getPublisher() override { return publisher_; }
    // Taking the reference under the lock keeps the read of factory_ apart from forgetFactory.
    OLVSmartPointer<OLVIServiceFactoryInterface> getFactory() override {
        std::lock_guard lock(mutex_);
        return OLVSmartPointer<OLVIServiceFactoryInterface>(factory_);
    }
    Kernel* getKernel() override;
    std::string getComponentName() override { return component_; }

    void objectCreated(OLVServiceAccess_24_8*, bool) override {
        // Two counts with different jobs: holds_ keeps this access alive as long as the object is,
        // and live_ counts the objects of the whole component, which keeps its library loaded.
        holds_.fetch_add(1, std::memory_order_relaxed);
        live_->fetch_add(1, std::memory_order_relaxed);
    }
    void objectDestroyed(OLVServiceAccess_24_8*) override {
        // The live count goes down first, since drop may delete this access.
        live_->fetch_sub(1, std::memory_order_acq_rel);
        drop();
    }
    OLVResult_24_8 trackObject(OLVServiceAccess_24_8* object) override;

    // The factory is gone or no longer the kernel's: getFactory answers empty from now on.
    void forgetFactory() noexcept {
        std::lock_guard lock(mutex_);
        factory_ = nullptr;
    }
    void releaseKernelHold() noexcept { drop(); }
    void factoryDestroyed(OLVFactory_24_8* factory) noexcept;

private:
    // Private, so that drop is the one place that can end an access.
    ~FactoryAccess() = default;
    void drop() noexcept {
        // The old value 1 means that this was the last hold, whether the kernel's or that of a
        // leftover object.
        if (holds_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    const std::weak_ptr<KernelCore> core_;
    const std::string component_;
    const std::shared_ptr<LiveCount> live_;
    const OLVSmartPointer<OLVIServicePublisherInterface> publisher_;
    const OLVSmartPointer<OLVIServiceProviderInterface> provider_;
    std::mutex mutex_;
    OLVFactory_24_8* factory_;
    std::atomic<std::int64_t> holds_{1}; // the kernel's hold plus one per live object
};

// The kernel's hold on a factory access.
class AccessHold {
public:
    explicit AccessHold(FactoryAccess* access) noexcept : access_(access) {}
    // The source is left empty, so its destructor does not give the hold back a second time.
    AccessHold(AccessHold&& other) noexcept : access_(std::exchange(other.access_, nullptr)) {}
    AccessHold& operator=(AccessHold&& other) noexcept {
        // The previous hold moves to `other` and is given back when that object is destroyed.
        std::swap(access_, other.access_);
        return *this;
    }
    ~AccessHold() {
        if (access_)
            access_->releaseKernelHold();
    }
    FactoryAccess* get() const noexcept { return access_; }
    FactoryAccess* operator->() const noexcept { return access_; }

private:
    FactoryAccess* access_;
};

// `base` is a plain pointer that holds no reference. It identifies the entry when the factory
// reports its own destruction.
struct PublishedFactory {
    std::string serviceName;
    OLVFactory_24_8* base;
    AccessHold access;
    OLVSmartPointer<OLVIServiceFactoryInterface> factory; // the kernel's reference; empty once gone
};

// A record stays in the table after unloading, with a null handle; findComponent still finds it,
// but isComponentLoaded answers false.
struct ComponentRecord {
    std::string baseName;
    std::string path;
    void* handle; // null once unloaded
    OLVSmartPointer<OLVIServicePublisherInterface> publisher;
};

// Name and instance id are copied when tracking begins, so the report at shutdown need not call
// into the object.
struct TrackedObject {
    WeakControlRef control;
    std::string serviceName;
    std::int64_t instanceId;
};

// A dlopen handle that is closed unless it is kept.
class LibraryHandle {
public:
    explicit LibraryHandle(void* handle) noexcept : handle_(handle) {}
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;
    ~LibraryHandle() {
        if (handle_)
            dlclose(handle_);
    }
    void* get() const noexcept { return handle_; }
    // Hands the handle over to the caller and leaves the destructor nothing to close.
    void* keep() noexcept { return std::exchange(handle_, nullptr); }

private:
    void* handle_;
};

// Everything of one kernel. Kernel objects handed to components reach it through weak
// pointers, so they outlive it safely and fail with "the kernel is shut down" afterwards.
// `mutex_` guards the tables and is never held while component code runs; `loadMutex_`
// serialises loading and unloading, and may be taken again by a component's initialisation.
class KernelCore : public std::enable_shared_from_this<KernelCore> {
public:
    KernelCore(Kernel& kernel, KernelSettings settings)
        : kernel_(&kernel), settings_(std::move(settings)) {}

    // Separate from the constructor because weak_from_this gives an empty pointer until a
    // shared_ptr owns the core.
    void start() {
        provider_ =
            OLVSmartPointer<OLVIServiceProviderInterface>(new KernelProvider(weak_from_this()));
        publisher_ = OLVSmartPointer<OLVIServicePublisherInterface>(
            new KernelPublisher(weak_from_this(), ""));
    }

    const KernelSettings& settings() const noexcept { return settings_; }
    const OLVSmartPointer<OLVIServiceProviderInterface>& provider() const noexcept {
        return provider_;
    }
    const OLVSmartPointer<OLVIServicePublisherInterface>& publisher() const noexcept {
        return publisher_;
    }
    // True from the first moment of the shutdown, which is earlier than shutDown_: the shutdown
    // hooks run between the two and can still request services.
    bool isShuttingDown() const noexcept { return shuttingDown_.load(std::memory_order_acquire); }

    Kernel* kernel() {
        std::lock_guard lock(mutex_);
        // A call in progress can keep the core alive longer than the Kernel, so the pointer is
        // withheld once shutDown_ is set.
        return shutDown_ ? nullptr : kernel_;
    }

    OLVIService serve(const std::string& name, const std::string* options, OLVResult_24_8& result);
    OLVResult_24_8 publish(const std::string& component,
                           OLVSmartPointer<OLVIServicePublisherInterface> publisher,
                           const std::string& serviceName, OLVFactory_24_8* factory);
    void factoryDestroyed(OLVFactory_24_8* factory) noexcept;
    OLVResult_24_8 track(OLVServiceAccess_24_8& object);

    void loadComponent(const std::string& baseName);
    bool isComponentLoaded(const std::string& baseName) const {
        std::lock_guard lock(mutex_);
        const ComponentRecord* record = findComponent(baseName);
        return record && record->handle;
    }
    void* componentSymbol(const std::string& baseName, const std::string& symbol) const {
        std::lock_guard lock(mutex_);
        const ComponentRecord* record = findComponent(baseName);
        // dlsym runs under the lock because unloadComponents clears the handle under the same lock
        // before closing it; a handle seen here is still open.
        return record && record->handle ? dlsym(record->handle, symbol.c_str()) : nullptr;
    }
    std::int64_t liveObjectCount(const std::string& component) const {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(component);
        return found == live_.end() ? 0 : found->second->load(std::memory_order_acquire);
    }

    std::shared_ptr<void> extension(const std::string& key,
                                    const std::function<std::shared_ptr<void>()>& make);
    void addShutdownHook(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        // A hook added while hooks are running is still run in a later pass. Once hooksDone_ is
        // set, new hooks are dropped.
        if (!hooksDone_)
            hooks_.push_back(std::move(hook));
    }

    void shutdown();

private:
    OLVSmartPointer<OLVIServiceFactoryInterface> findFactory(const std::string& name) const {
        std::lock_guard lock(mutex_);
        // Searched from the back, so a later publication hides an earlier one. Entries whose
        // factory is gone are skipped, which lets the earlier one serve again.
        for (auto entry = published_.rbegin(); entry != published_.rend(); ++entry)
            if (entry->serviceName == name && !entry->factory.isNull())
                return entry->factory;
        return OLVSmartPointer<OLVIServiceFactoryInterface>();
    }
    // Callers hold mutex_.
    const ComponentRecord* findComponent(const std::string& baseName) const {
        for (const ComponentRecord& record : components_)
            if (record.baseName == baseName)
                return &record;
        return nullptr;
    }
    // Callers hold mutex_. The factories of one component share a counter, and it is shared with
    // their accesses so that it outlives the core if objects do.
    std::shared_ptr<LiveCount> liveCounter(const std::string& component) {
        auto& counter = live_[component];
        if (!counter)
            counter = std::make_shared<LiveCount>(0);
        return counter;
    }
    std::string locate(const std::string& baseName) const;

    void runShutdownHooks();
    void destroyExtensions();
    void releaseFactories();
    void reportTrackedObjects();
    void unloadComponents();

    Kernel* const kernel_;
    const KernelSettings settings_;
    OLVSmartPointer<OLVIServiceProviderInterface> provider_;
    OLVSmartPointer<OLVIServicePublisherInterface> publisher_;

    mutable std::mutex mutex_;
    std::recursive_mutex loadMutex_;
    std::atomic<bool> shuttingDown_{false};
    bool shutDown_ = false; // services, loads and publications are refused
    bool hooksDone_ = false;
    bool extensionsClosed_ = false;
    std::vector<PublishedFactory> published_; // in publication order; the latest serves
    std::vector<ComponentRecord> components_; // in load order
    std::map<std::string, std::shared_ptr<LiveCount>> live_;
    std::vector<std::pair<std::string, std::shared_ptr<void>>> extensions_; // in creation order
    std::vector<std::function<void()>> hooks_;
    std::vector<TrackedObject> tracked_;
    std::size_t pruneTrackedAt_ = 64;
};

OLVResult_24_8 KernelPublisher::publishFactory(const std::string& serviceName,
                                               OLVFactory_24_8* factory) {
    // Locking the weak pointer keeps the core alive until the call is finished.
    if (auto core = core_.lock())
        return core->publish(component_, OLVSmartPointer<OLVIServicePublisherInterface>(this),
                             serviceName, factory);
    return OLVResult_24_8(OLV_KERNEL_SHUT_DOWN, "Cannot publish the factory of \"" + serviceName +
                                                    "\": " + shutDownReason);
}

OLVIService KernelProvider::getService(const std::string& name, const std::string& options,
                                       OLVResult_24_8& result) {
    if (auto core = core_.lock())
        return core->serve(name, &options, result);
    KernelRecords::recordServiceRequest({name, options});
    return failedService(result, OLV_KERNEL_SHUT_DOWN,
                         "Service \"" + name + "\" is not available: " + shutDownReason);
}

OLVIService FactoryAccess::getService(const std::string& name, const std::string* options,
                                      OLVResult_24_8& result) {
    if (auto core = core_.lock())
        return core->serve(name, options, result);
    // serve records the request itself, so it is recorded here only when there is no core to
    // forward to.
    KernelRecords::recordServiceRequest(
        {name, options ? std::optional<std::string>(*options) : std::nullopt});
    return failedService(result, OLV_KERNEL_SHUT_DOWN,
                         "Service \"" + name + "\" is not available: " + shutDownReason);
}

void FactoryAccess::factoryDestroyed(OLVFactory_24_8* factory) noexcept {
    // The core clears its table entry, and with it this access. The call below repeats that
    // without harm and also covers the case in which the core is gone.
    if (auto core = core_.lock())
        core->factoryDestroyed(factory);
    forgetFactory();
}

Kernel* FactoryAccess::getKernel() {
    auto core = core_.lock();
    return core ? core->kernel() : nullptr;
}

OLVResult_24_8 FactoryAccess::trackObject(OLVServiceAccess_24_8* object) {
    if (!object)
        return OLVResult_24_8(OLV_NO_KERNEL, "No object to track");
    if (auto core = core_.lock())
        return core->track(*object);
    // Without a core there is no table to enter the object in, so only its name is recorded.
    KernelRecords::recordTrackObject(static_cast<OLVIServiceAccess*>(object)->getServiceName());
    return OLVResult_24_8();
}

OLVIService KernelCore::serve(const std::string& name, const std::string* options,
                              OLVResult_24_8& result) {
    KernelRecords::recordServiceRequest(
        {name, options ? std::optional<std::string>(*options) : std::nullopt});
    const std::string unavailable = "Service \"" + name + "\" is not available: ";
    {
        // Held for the test alone: the loading and the factory call further down run component
        // code.
        std::lock_guard lock(mutex_);
        if (shutDown_)
            return failedService(result, OLV_KERNEL_SHUT_DOWN, unavailable + shutDownReason);
    }
    // A null pointer means that no options were passed, whereas an empty string is parsed like any
    // other. Parsing serves only to validate; the options are not handed on to the factory.
    if (options) {
        std::string error;
        parseServiceOptions(*options, &error);
        if (!error.empty())
            return failedService(result, OLV_INVALID_SERVICE_OPTIONS,
                                 unavailable + "invalid options: " + error);
    }
    OLVSmartPointer<OLVIServiceFactoryInterface> factory = findFactory(name);
    if (factory.isNull()) {
        // With the default settings, a first request for "OLV.EOM.EOMCore" loads EOMCore here, and
        // its initialisation publishes the factory that the second search finds.
        const auto mapped = settings_.serviceComponents.find(name);
        if (mapped == settings_.serviceComponents.end())
            return failedService(result, OLV_SERVICE_NOT_SERVED,
                                 unavailable + "no factory serves it");
        try {
            loadComponent(mapped->second);
        } catch (const OLVException_24& e) {
            // Whatever the exception's own code was, the caller gets OLV_COMPONENT_NOT_LOADED,
            // with the original text appended.
            return failedService(result, OLV_COMPONENT_NOT_LOADED, unavailable + e.what());
        }
        factory = findFactory(name);
        if (factory.isNull())
            return failedService(result, OLV_SERVICE_NOT_SERVED,
                                 unavailable + "component " + quotedComponent(mapped->second) +
                                     " publishes no factory for it");
    }
    OLVIService service;
    // No lock is held here, so the factory may request further services. The local reference keeps
    // the factory alive even if the shutdown empties the table meanwhile.
    OLVResult_24_8 made = factory->getServiceInstance(name, provider_, service);
    if (made.succeeded() && service.isNull())
        made = OLVResult_24_8(OLV_SERVICE_NOT_SERVED, unavailable + "its factory made no object");
    result = made;
    // A service set by a factory that also reported failure is not passed on.
    if (made.failed())
        return OLVIService();
    return service;
}

OLVResult_24_8 KernelCore::publish(const std::string& component,
                                   OLVSmartPointer<OLVIServicePublisherInterface> publisher,
                                   const std::string& serviceName, OLVFactory_24_8* factory) {
    if (!factory)
        return OLVResult_24_8(OLV_SERVICE_NOT_SERVED,
                              "Cannot publish a null factory for \"" + serviceName + "\"");
    std::lock_guard lock(mutex_);
    if (shutDown_)
        return OLVResult_24_8(OLV_KERNEL_SHUT_DOWN, "Cannot publish the factory of \"" +
                                                        serviceName + "\": " + shutDownReason);
    // The new access starts with one hold, which belongs to the kernel. AccessHold gives it back,
    // and so deletes the access, if reserving memory throws.
    AccessHold access(new FactoryAccess(weak_from_this(), component, liveCounter(component),
                                        std::move(publisher), provider_, factory));
    // Nothing may throw once the factory is held: releasing it here would delete a factory that
    // is still being constructed.
    reserveOneMore(published_);
    // Taken now because the move in the next statement empties `access`.
    FactoryAccess* const raw = access.get();
    // The braces are evaluated from left to right, so the name is copied, which may throw, before
    // the reference to the factory is taken.
    published_.push_back({serviceName, factory, std::move(access),
                          OLVSmartPointer<OLVIServiceFactoryInterface>(factory)});
    factory->setFactoryAccess(raw);
    return OLVResult_24_8();
}

void KernelCore::factoryDestroyed(OLVFactory_24_8* factory) noexcept {
    std::lock_guard lock(mutex_);
    for (PublishedFactory& entry : published_) {
        if (entry.base == factory) {
            // The factory is already being destroyed, so the entry gives up its pointer without
            // releasing a reference, which would count down on a dying object.
            entry.factory.detach();
            entry.access->forgetFactory();
        }
    }
}

OLVResult_24_8 KernelCore::track(OLVServiceAccess_24_8& object) {
    std::string name = static_cast<OLVIServiceAccess&>(object).getServiceName();
    KernelRecords::recordTrackObject(name);
    // The entry is built before locking because getServiceName is component code. It refers to the
    // object weakly, so tracking does not keep it alive.
    TrackedObject entry{WeakControlRef(WeakReferenceControl::of(object)), std::move(name),
                        object.getInstanceID()};
    std::lock_guard lock(mutex_);
    tracked_.push_back(std::move(entry));
    // Expired entries are removed when the list reaches its threshold. With 50 objects still alive
    // the next pass comes at 100 entries, with 10 it comes at 64.
    if (tracked_.size() >= pruneTrackedAt_) {
        std::erase_if(tracked_, [](const TrackedObject& t) { return t.control->expired(); });
        pruneTrackedAt_ = std::max<std::size_t>(64, 2 * tracked_.size());
    }
    return OLVResult_24_8();
}

std::string KernelCore::locate(const std::string& baseName) const {
    const std::string file = "lib" + baseName + ".so";
    for (const std::string& folder : settings_.componentFolders) {
        // An empty folder would make the path relative to the current directory.
        if (folder.empty())
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / file;
        // With an error_code, a missing or unreadable folder counts as a miss and the search goes
        // on. The first folder that has the file wins.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return std::string();
}

void KernelCore::loadComponent(const std::string& baseName) {
    // Always taken before mutex_. It is recursive because an initialisation may request a service
    // whose component has to be loaded first.
    std::lock_guard load(loadMutex_);
    if (const char* reason = invalidNameReason(baseName))
        raiseLoadError(baseName, std::string("invalid name (") + reason + ")");
    {
        std::lock_guard lock(mutex_);
        if (shutDown_)
            raiseLoadError(baseName, shutDownReason);
        // A component counts as present from the moment its record exists, also while its
        // initialisation is running; a nested request for it returns here and does not initialise
        // it twice.
        if (findComponent(baseName))
            return;
    }
    const std::string path = locate(baseName);
    if (path.empty()) {
        std::string folders;
        for (const std::string& folder : settings_.componentFolders)
            folders += (folders.empty() ? "" : ", ") + ("\"" + folder + "\"");
        raiseLoadError(
            baseName, "lib" + baseName + ".so was not found in the component folders" +
                          (folders.empty() ? std::string(" (none is configured)") : " " + folders));
    }
    // RTLD_NOW makes unresolved symbols fail here and not in some later call. RTLD_LOCAL keeps the
    // symbols of the components apart, since they all export the same entry point.
    LibraryHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library.get()) {
        // dlerror may return null, and a std::string must not be built from that.
        const char* cause = dlerror();
        raiseLoadError(baseName,
                       path + " cannot be loaded: " + (cause ? cause : "unknown loader error"));
    }
    auto init = reinterpret_cast<ComponentInit>(dlsym(library.get(), componentInitSymbol));
    if (!init)
        raiseLoadError(baseName, path + " has no " + componentInitSymbol);

    OLVSmartPointer<OLVIServicePublisherInterface> publisher(
        new KernelPublisher(weak_from_this(), baseName));
    {
        std::lock_guard lock(mutex_);
        // Memory is reserved first because keep() takes the handle away from its guard; a failing
        // reallocation after that would leave the library open without a record.
        reserveOneMore(components_);
        components_.push_back({baseName, path, library.keep(), publisher});
    }
    // From here the component stays loaded whatever its initialisation does: factories it
    // published, and an exception it throws, may point into its code.
    if (const std::int32_t rc = init(publisher); rc != 0)
        raiseLoadError(baseName,
                       std::string(componentInitSymbol) + " returned " + std::to_string(rc));
}

std::shared_ptr<void> KernelCore::extension(const std::string& key,
                                            const std::function<std::shared_ptr<void>()>& make) {
    // Call only with mutex_ held. It returns a pointer to the stored value, so that an extension
    // whose value is null still counts as found.
    auto existing = [&]() -> const std::shared_ptr<void>* {
        for (const auto& [name, value] : extensions_)
            if (name == key)
                return &value;
        return nullptr;
    };
    {
        std::lock_guard lock(mutex_);
        if (extensionsClosed_)
            return nullptr;
        if (const auto* found = existing())
            return *found;
    }
    std::shared_ptr<void> made = make(); // may use the kernel, so no lock is held
    std::lock_guard lock(mutex_);
    if (extensionsClosed_)
        return nullptr;
    // Another thread may have created the same extension in the meantime. Its object then wins,
    // and the one made here is destroyed after the lock, which was declared later, has been
    // released.
    if (const auto* found = existing())
        return *found;
    extensions_.emplace_back(key, made);
    return made;
}

void KernelCore::shutdown() {
    // Only the first call does the work. A later or concurrent one returns at once, possibly
    // before the first has finished.
    if (shuttingDown_.exchange(true, std::memory_order_acq_rel))
        return;
    // The order matters. Hooks run while services still work; then new requests are refused, and
    // extensions and factories go while the component code they need is still mapped. Libraries
    // are closed last.
    runShutdownHooks();
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    destroyExtensions();
    releaseFactories();
    reportTrackedObjects();
    unloadComponents();
}

void KernelCore::runShutdownHooks() {
    for (;;) {
        std::vector<std::function<void()>> hooks;
        {
            std::lock_guard lock(mutex_);
            hooks.swap(hooks_);
            if (hooks.empty()) {
                // Set under the same lock that found the list empty, so no hook can slip in
                // between and be forgotten.
                hooksDone_ = true;
                return;
            }
        }
        // Hooks of one pass run in reverse order of registration. Those they add are collected and
        // run in the next pass.
        for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
            runGuarded("a shutdown hook", *hook);
    }
}

void KernelCore::destroyExtensions() {
    std::vector<std::pair<std::string, std::shared_ptr<void>>> extensions;
    {
        std::lock_guard lock(mutex_);
        // Closing and emptying happen under one lock, so extension() cannot add an entry that
        // would be missed.
        extensionsClosed_ = true;
        extensions.swap(extensions_);
    }
    // Popped one by one so that the newest goes first; a vector's own destructor promises no
    // order. No lock is held, as the destructors may call the kernel.
    while (!extensions.empty())
        extensions.pop_back();
}

void KernelCore::releaseFactories() {
    std::vector<PublishedFactory> published;
    {
        std::lock_guard lock(mutex_);
        published.swap(published_);
    }
    while (!published.empty()) {
        PublishedFactory& entry = published.back();
        if (!entry.factory.isNull()) {
            // Orphaning comes before the release so that the factory's destructor does not report
            // back through its access.
            runGuarded("orphaning a factory", [&] { (void)entry.factory->orphanFactory(); });
            entry.access->forgetFactory();
            entry.factory.reset();
        }
        // Gives back the kernel's hold on the access, also for an entry whose factory went
        // earlier. The access itself remains until its last live object is gone.
        published.pop_back();
    }
}

void KernelCore::reportTrackedObjects() {
    std::vector<TrackedObject> tracked;
    {
        std::lock_guard lock(mutex_);
        tracked.swap(tracked_);
    }
    for (const TrackedObject& object : tracked)
        if (!object.control->expired())
            KernelLog::write("OLV kernel: tracked object \"" + object.serviceName +
                             "\" (instance " + std::to_string(object.instanceId) +
                             ") is still alive at shutdown");
}

void KernelCore::unloadComponents() {
    // Keeps loading out while the list is walked without mutex_, which must stay free because
    // liveObjectCount locks it.
    std::lock_guard load(loadMutex_);
    // Newest first; a pass that unloads something may free what kept an older one alive.
    for (bool progress = true; progress;) {
        progress = false;
        for (auto record = components_.rbegin(); record != components_.rend(); ++record) {
            // A component with live objects is passed over, since closing its library would unmap
            // the code they run on. If an older component holds an object of a newer one, the
            // first pass closes the older one and the second can close the newer.
            if (!record->handle || liveObjectCount(record->baseName) != 0)
                continue;
            record->publisher.reset();
            void* handle = nullptr;
            {
                std::lock_guard lock(mutex_);
                // Cleared under the lock before closing, so that componentSymbol cannot use a
                // handle that is no longer open.
                handle = std::exchange(record->handle, nullptr);
            }
            // Closing runs the library's static destructors, which may call back into the kernel,
            // so mutex_ is not held.
            dlclose(handle);
            progress = true;
        }
    }
    for (auto record = components_.rbegin(); record != components_.rend(); ++record)
        if (record->handle)
            KernelLog::write("OLV kernel: component " + record->baseName + " still has " +
                             std::to_string(liveObjectCount(record->baseName)) +
                             " live object(s) at shutdown and stays loaded");
}

std::string kernelLibraryFolder() {
    // Any object with an address in this library will do: dladdr tells which file it was loaded
    // from. The configured default folder serves when that fails or the file name has no folder
    // part.
    static const char anchor = 0;
    Dl_info info{};
    if (dladdr(&anchor, &info) != 0 && info.dli_fname) {
        const std::filesystem::path library(info.dli_fname);
        if (library.has_parent_path())
            return library.parent_path().string();
    }
    return OLV_DEFAULT_COMPONENT_DIR;
}

} // namespace

void KernelInternal::factoryDestroyed(OLVIFactoryAccess* access,
                                      OLVFactory_24_8* factory) noexcept {
    // An access of another implementation is ignored, as is a null one.
    if (auto* kernelAccess = dynamic_cast<FactoryAccess*>(access))
        kernelAccess->factoryDestroyed(factory);
}

// The core is held by a shared_ptr because publishers, providers and accesses refer to it by
// weak_ptr.
struct Kernel::State {
    std::shared_ptr<KernelCore> core;
};

// Each service name maps to a component base name: "OLV.EOM.SharedAdapter" leads to
// libSharedAdapter_10_0.so, searched for in the kernel library's own folder.
KernelSettings Kernel::defaultSettings() {
    KernelSettings settings;
    settings.componentFolders.push_back(kernelLibraryFolder());
    settings.serviceComponents = {{"OLV.EOM.SharedAdapter", "SharedAdapter_10_0"},
                                  {"OLV.EOM.EOMCore", "EOMCore"}};
    return settings;
}

Kernel::Kernel(KernelSettings settings) : state_(std::make_unique<State>()) {
    state_->core = std::make_shared<KernelCore>(*this, std::move(settings));
    state_->core->start();
}

Kernel::~Kernel() {
    // Does nothing if shutdown was called before. The core is released afterwards, and from then
    // on the weak pointers held by leftover objects find nothing.
    shutdown();
}

const KernelSettings& Kernel::settings() const noexcept {
    return state_->core->settings();
}

void Kernel::loadComponent(const std::string& baseName) {
    // Failures are thrown here, whereas getService reports a failed load through its result.
    state_->core->loadComponent(baseName);
}

bool Kernel::isComponentLoaded(const std::string& baseName) const {
    return state_->core->isComponentLoaded(baseName);
}

void* Kernel::componentSymbol(const std::string& baseName, const std::string& symbol) const {
    return state_->core->componentSymbol(baseName, symbol);
}

OLVIService Kernel::getService(const std::string& name, const std::string& options,
                               OLVResult_24_8& result) {
    return state_->core->serve(name, &options, result);
}

OLVIService Kernel::getService(const std::string& name, OLVResult_24_8& result) {
    // Passes null and not an empty string, so the request is recorded as one without options and
    // the parsing is skipped.
    return state_->core->serve(name, nullptr, result);
}

OLVSmartPointer<OLVIServiceProviderInterface> Kernel::provider() {
    return state_->core->provider();
}

OLVSmartPointer<OLVIServicePublisherInterface> Kernel::publisher() {
    return state_->core->publisher();
}

std::shared_ptr<void> Kernel::extension(const std::string& key,
                                        const std::function<std::shared_ptr<void>()>& make) {
    return state_->core->extension(key, make);
}

void Kernel::addShutdownHook(std::function<void()> hook) {
    state_->core->addShutdownHook(std::move(hook));
}

std::int64_t Kernel::liveObjectCount(const std::string& componentBaseName) const {
    return state_->core->liveObjectCount(componentBaseName);
}

void Kernel::shutdown() {
    state_->core->shutdown();
}

bool Kernel::isShutDown() const noexcept {
    // Already true while the shutdown hooks run, although services are still served then.
    return state_->core->isShuttingDown();
}

} // namespace OLV
