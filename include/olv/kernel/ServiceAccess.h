// The kernel bases of service objects and factories.
//
// OLVServiceAccess_24_8 is the base of every service object: one reference count shared by all
// the object's interfaces (zero after construction; the object is destroyed through its virtual
// destructor when the last reference goes), its instance id, its factory access, weak
// references and service requests. OLVFactory_24_8 is the base of a component's service
// factory. OLVServiceAggregates_24_8 keeps an object's aggregation context.
//
// A service object joins its interfaces with OLVServiceJoin, which supplies the final
// reference-counting overriders for all of them at once:
//
//   class CounterTie : public OLV::OLVServiceJoin<OLV::OLVServiceAccess_24_8,
//                                                 OLV::OLVServiceAccess_24_8, ICounterInterface> {
//       // ICounterInterface's addReference, releaseReference and getInstanceID are served by
//       // the kernel base through the join.
//   public:
//       explicit CounterTie(OLV::OLVIFactoryAccess* fa) : OLVServiceJoin(fa, false) {}
//       std::int32_t getInterface(const OLV::OLVUUID& id, void** out) override;
//       std::string getServiceName() override { return "Test:Counter"; }
//   };
#pragma once

#include "olv/kernel/ServiceInterfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OLV {

class Kernel;
class OLVServiceAccess_24_8;
struct WeakReferenceControl;

// The kernel's side of one published factory, handed to the factory and to every service
// object it makes. It stays readable as long as any of those objects lives.
class OLV_API OLVIFactoryAccess {
public:
    // Service request on behalf of an object; `options` null means the form without options.
    virtual OLVIService getService(const std::string& name, const std::string* options,
                                   OLVResult_24_8& result) = 0;
    virtual OLVSmartPointer<OLVIServiceProviderInterface> getProvider() = 0;
    virtual OLVSmartPointer<OLVIServicePublisherInterface> getPublisher() = 0;
    virtual OLVSmartPointer<OLVIServiceFactoryInterface> getFactory() = 0;
    // The kernel this access belongs to, or null after that kernel has shut down.
    virtual Kernel* getKernel() = 0;
    // The base name of the component whose factory this is.
    virtual std::string getComponentName() = 0;

    virtual void objectCreated(OLVServiceAccess_24_8* object, bool madeByFactory) = 0;
    virtual void objectDestroyed(OLVServiceAccess_24_8* object) = 0;
    virtual OLVResult_24_8 trackObject(OLVServiceAccess_24_8* object) = 0;

protected:
    ~OLVIFactoryAccess() = default;
};

class OLV_API OLVServiceAccess_24_8 : public OLVIServiceAccess, public OLVIWeakReferenceSupportInterface {
public:
    // `madeByFactory` is true for the object a factory hands to the kernel and false for the
    // objects that object makes; the kernel counts both as live objects of the component.
    OLVServiceAccess_24_8(OLVIFactoryAccess* factoryAccess, bool madeByFactory);
    OLVServiceAccess_24_8(const OLVServiceAccess_24_8&) = delete;
    OLVServiceAccess_24_8& operator=(const OLVServiceAccess_24_8&) = delete;
    virtual ~OLVServiceAccess_24_8();

    void addReference() override;
    void releaseReference(std::int32_t& remaining) override;
    // Fallback lookup: the untyped service, the service access and weak-reference support.
    std::int32_t getInterface(const OLVUUID& id, void** out) override;
    std::int64_t getInstanceID() override;

    OLVIService getService(const std::string& name, OLVResult_24_8& result) override;
    OLVIService getService(const std::string& name, const std::string& options,
                           OLVResult_24_8& result) override;
    OLVIService getService(const std::string& name, const std::string& options) override;
    OLVIService getOLVIService() override;
    OLVSmartPointer<OLVIServiceProviderInterface> getOLVIServiceProvider() override;
    OLVSmartPointer<OLVIServicePublisherInterface> getOLVIServicePublisher() override;
    OLVSmartPointer<OLVIServiceFactoryInterface> getOLVIServiceFactory() override;
    OLVIFactoryAccess* getFactoryAccess() override;
    void* getImplementation() override;
    // Providers added here are asked before the kernel, latest first.
    void addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface> provider) override;
    std::int32_t compareReferenceCount(std::int32_t n) override;
    // Registers the object with the kernel, which reports it at shutdown if it is still alive.
    OLVResult_24_8 trackObject() override;

    OLVSmartPointer<OLVIWeakReferenceInterface> getWeakReference() override;

    std::int32_t referenceCount() const noexcept { return references_.load(std::memory_order_acquire); }

private:
    friend struct WeakReferenceControl;

    std::atomic<std::int32_t> references_{0};
    std::int64_t instanceId_;
    OLVIFactoryAccess* factoryAccess_;
    std::mutex providersMutex_;
    std::vector<OLVSmartPointer<OLVIServiceProviderInterface>> providers_;
    std::atomic<WeakReferenceControl*> weak_{nullptr};
};

class OLV_API OLVFactory_24_8 : public OLVIServiceFactoryInterface {
public:
    // Registers the factory with the publisher under `serviceName`. `flag`, the versions and
    // the type-code text are kept; the kernel reports them but builds nothing from them.
    OLVFactory_24_8(OLVSmartPointer<OLVIServicePublisherInterface>& publisher,
                    const std::string& serviceName, bool flag, const std::string& majorVersion,
                    const std::string& minorVersion, const std::string& typeCodeText);
    OLVFactory_24_8(const OLVFactory_24_8&) = delete;
    OLVFactory_24_8& operator=(const OLVFactory_24_8&) = delete;

    void addReference() override;
    void releaseReference(std::int32_t& remaining) override;
    std::int32_t getInterface(const OLVUUID& id, void** out) override;
    std::int64_t getInstanceID() override;
    // Makes a service access with createServiceAccess and hands it out with one reference.
    OLVResult_24_8 getServiceInstance(const std::string& name,
                                      OLVSmartPointer<OLVIServiceProviderInterface> provider,
                                      OLVIService& service) override;
    OLVResult_24_8 orphanFactory() override;
    bool checkServiceUnpublish() override;

    virtual ~OLVFactory_24_8();
    virtual OLVIServiceAccess* createServiceAccess(OLVIFactoryAccess* factoryAccess) = 0;
    virtual std::string getVersion(std::string key) = 0;

    const std::string& serviceName() const noexcept { return serviceName_; }
    const std::string& typeCodeText() const noexcept { return typeCodeText_; }
    const std::string& majorVersion() const noexcept { return majorVersion_; }
    const std::string& minorVersion() const noexcept { return minorVersion_; }
    bool flag() const noexcept { return flag_; }
    // Set by the publisher when it takes the factory.
    void setFactoryAccess(OLVIFactoryAccess* access) noexcept { factoryAccess_ = access; }
    OLVIFactoryAccess* factoryAccess() const noexcept { return factoryAccess_; }

private:
    std::atomic<std::int32_t> references_{0};
    std::int64_t instanceId_;
    std::string serviceName_;
    bool flag_;
    std::string majorVersion_;
    std::string minorVersion_;
    std::string typeCodeText_;
    OLVIFactoryAccess* factoryAccess_ = nullptr;
    bool orphaned_ = false;
};

enum class AggregationType : std::int32_t { None = 0, Delegate = 1, Own = 2 };
using OLVUUIDSequence = OLVSequence<OLVUUID>;

// Keeps an object's aggregation context and finds interfaces that the object delegates to
// other objects. The context is a text the object was given; when it is not empty, a lookup
// asks the object (getAggregatedInterface) for the service that offers the identifier, asks
// that service for the interface, and keeps the service alive as long as the aggregate.
class OLV_API OLVServiceAggregates_24_8 {
public:
    OLVServiceAggregates_24_8();
    OLVServiceAggregates_24_8(const OLVServiceAggregates_24_8&) = delete;
    OLVServiceAggregates_24_8& operator=(const OLVServiceAggregates_24_8&) = delete;
    virtual ~OLVServiceAggregates_24_8();

    void setAggregationContext(std::string context);
    std::string getAggregationContext() const;

    // OLV_INTERFACE_NOT_FOUND when the context is empty or no aggregate offers the interface;
    // a failing getAggregatedInterface is reported through reportAggregationError.
    std::int32_t getInterface(const OLVUUID& id, void** out, const OLVIService& self);

    virtual OLVResult_24_8 getAggregatedInterface(const OLVUUID& id, const std::string& context,
                                                  OLVIService& service, AggregationType& type,
                                                  OLVUUIDSequence& identifiers);
    virtual void reportAggregationError(const OLVResult_24_8& result);

private:
    mutable std::mutex mutex_;
    std::string context_;
    std::vector<OLVIService> aggregates_;
};

// Joins a kernel base and interfaces into one service object and gives the reference-counting
// operations of all of them one final overrider, served by `KernelBase` (`First` or a base of
// it). The constructor arguments go to `First`; the other bases are default-constructed.
template <class KernelBase, class First, class... Rest> class OLVServiceJoin : public First, public Rest... {
public:
    template <class... Args> explicit OLVServiceJoin(Args&&... args) : First(std::forward<Args>(args)...) {}

    void addReference() override { kernelBase().KernelBase::addReference(); }
    void releaseReference(std::int32_t& remaining) override {
        kernelBase().KernelBase::releaseReference(remaining);
    }
    std::int64_t getInstanceID() override { return kernelBase().KernelBase::getInstanceID(); }

protected:
    KernelBase& kernelBase() noexcept { return *this; }
};

} // namespace OLV
