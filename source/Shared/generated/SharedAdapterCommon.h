// SharedAdapterCommon: the part every service object of the component is built on. It joins
// the component's service-access interface OLVISharedAdapterServiceAccess (the primary
// interface) with the kernel's service-access base, which keeps the one reference count, the
// instance id and the factory access.
//
// It forwards the service-access operations to the kernel base, adds the component's service
// table to service requests made with options, and offers the eight create operations through
// which any service object of the component makes any other. getInterface, getServiceName and
// getImplementation are the concrete service object's.
#pragma once

#include "olv/kernel/ServiceAccess.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>
#include <string>

namespace OLV::EOM::generated {

// Answered by every service object with its implementation object, as a plain pointer.
inline constexpr OLVUUID implementationIdentifier{0x1ddf3037966e36f3, 0xa7ffd8e54160cbd8};

// The options a request with `options` passes to the kernel: the component's service table
// added, as "#=<table>" alone or after the caller's options.
std::string withServiceTable(const std::string& options);

class SharedAdapterCommon : public OLVISharedAdapterServiceAccess, public OLVServiceAccess_24_8 {
public:
    SharedAdapterCommon(OLVIFactoryAccess* factoryAccess, bool madeByFactory);
    ~SharedAdapterCommon() override;

    // The interface a created service object is handed out through.
    OLVISharedAdapterServiceAccess* primaryInterface() noexcept { return this; }

    void addReference() override;
    void releaseReference(std::int32_t& remaining) override;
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
    void* getImplementation() override = 0;
    void addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface> provider) override;
    std::int32_t compareReferenceCount(std::int32_t n) override;
    OLVResult_24_8 trackObject() override;

    // Only the object service objects keep an aggregation context.
    void setAggregationContext(std::string context) override;

    // Each makes a new service object with the factory access of this one, together with its
    // implementation object, and returns it holding one reference.
    OLVIService createGeneralizedPointManager(const Factory& factory) override;
    OLVIService createGeneralizedPoint(const Manager& manager, const Stored& stored,
                                       ConstructOption option) override;
    OLVIService createProfile1DContainerManager(const Factory& factory) override;
    OLVIService createProfile1DContainer(const Manager& manager, const Stored& stored,
                                         ConstructOption option) override;
    OLVIService createProfile1DManager(const Factory& factory) override;
    OLVIService createProfile1D(const Manager& manager, const Stored& stored,
                                ConstructOption option) override;
    OLVIService createRealRealTableManager(const Factory& factory) override;
    OLVIService createRealRealTable(const Manager& manager, const Stored& stored,
                                    ConstructOption option) override;

protected:
    // Held by a service object made by a create operation while its implementation object is
    // built: a temporary reference taken by that constructor then cannot destroy the object
    // under construction. The create operation hands this reference out.
    void holdCreationReference() { OLVServiceAccess_24_8::addReference(); }
};

} // namespace OLV::EOM::generated
