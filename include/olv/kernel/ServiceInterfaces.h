// The kernel's service interfaces: provider, publisher, factory, service access, weak
// references, and the service-information, type-provider and object-cleanup interfaces that
// service objects offer.
#pragma once

#include "olv/kernel/OLVResult.h"
#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/kernel/OLVTypeCode.h"

#include <cstdint>
#include <string>

namespace OLV {

class OLVFactory_24_8;
class OLVIFactoryAccess;
class OLVIServiceFactoryInterface;

// Codes of the kernel's failing service results (and of the exceptions its loader raises).
inline constexpr std::int32_t OLV_SERVICE_NOT_SERVED = 2;      // no factory serves the name
inline constexpr std::int32_t OLV_INVALID_SERVICE_OPTIONS = 3; // the options text is malformed
inline constexpr std::int32_t OLV_COMPONENT_NOT_LOADED = 4;    // the component could not be loaded
inline constexpr std::int32_t OLV_KERNEL_SHUT_DOWN = 5;        // the kernel has shut down
inline constexpr std::int32_t OLV_NO_KERNEL = 6;               // no publisher or factory access
inline constexpr std::int32_t OLV_FACTORY_ORPHANED = 7;        // the kernel let go of the factory

// Hands out services by name.
class OLVIServiceProviderInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x6b0f4d1f2a7c3e51, 0x8e5d2c9a41f7b603};
    static constexpr const char* iname = "OLV.OLVIServiceProvider";

    // A service that no factory serves gives an empty handle and a failing result.
    virtual OLVIService getService(const std::string& name, const std::string& options,
                                   OLVResult_24_8& result) = 0;

protected:
    ~OLVIServiceProviderInterface() = default;
};

// Takes service factories; the latest factory published under a name serves it.
class OLVIServicePublisherInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x1c7e93a5b2d84f06, 0x9a3b6e0d5c8f2417};
    static constexpr const char* iname = "OLV.OLVIServicePublisher";

    // The publisher takes one reference to the factory until the kernel shuts down.
    virtual OLVResult_24_8 publishFactory(const std::string& serviceName, OLVFactory_24_8* factory) = 0;

protected:
    ~OLVIServicePublisherInterface() = default;
};

class OLVIServiceFactoryInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x3d9a7f21c4e65b08, 0xb1f48e2a6d0c9375};
    static constexpr const char* iname = "OLV.OLVIServiceFactory";

    virtual OLVResult_24_8 getServiceInstance(const std::string& name,
                                              OLVSmartPointer<OLVIServiceProviderInterface> provider,
                                              OLVIService& service) = 0;
    virtual OLVResult_24_8 orphanFactory() = 0;
    virtual bool checkServiceUnpublish() = 0;

protected:
    ~OLVIServiceFactoryInterface() = default;
};

class OLVIWeakReferenceInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x58c2e0a7d91f4b36, 0xa6e3b9150d7c2f48};
    static constexpr const char* iname = "OLV.OLVIWeakReference";

    // The object, with a reference taken, or an empty handle once it is gone.
    virtual OLVIService getService() = 0;

protected:
    ~OLVIWeakReferenceInterface() = default;
};

class OLVIWeakReferenceSupportInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x7f1b5c3e20a94d68, 0x93c70e4a1b6d5f82};
    static constexpr const char* iname = "OLV.OLVIWeakReferenceSupport";

    virtual OLVSmartPointer<OLVIWeakReferenceInterface> getWeakReference() = 0;

protected:
    ~OLVIWeakReferenceSupportInterface() = default;
};

// What every service object offers the kernel and its peers.
class OLVIServiceAccess : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x4a6d2e8f13b75c90, 0x8d2f6a0b3e9c1457};
    static constexpr const char* iname = "OLV.OLVIServiceAccess";

    virtual OLVIService getService(const std::string& name, OLVResult_24_8& result) = 0;
    virtual OLVIService getService(const std::string& name, const std::string& options,
                                   OLVResult_24_8& result) = 0;
    virtual OLVIService getService(const std::string& name, const std::string& options) = 0;
    virtual OLVIService getOLVIService() = 0;
    virtual OLVSmartPointer<OLVIServiceProviderInterface> getOLVIServiceProvider() = 0;
    virtual OLVSmartPointer<OLVIServicePublisherInterface> getOLVIServicePublisher() = 0;
    virtual OLVSmartPointer<OLVIServiceFactoryInterface> getOLVIServiceFactory() = 0;
    virtual OLVIFactoryAccess* getFactoryAccess() = 0;
    virtual void* getImplementation() = 0;
    virtual void addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface> provider) = 0;
    // The sign of (reference count - n): negative, zero or positive.
    virtual std::int32_t compareReferenceCount(std::int32_t n) = 0;
    virtual OLVResult_24_8 trackObject() = 0;

protected:
    ~OLVIServiceAccess() = default;
};

// Version facts of the component that made a service object. Every operation overwrites its
// out-parameter and succeeds.
class OLVIServiceInfoInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xae89535be7c13f9e, 0x8bc4dba870482a04};
    static constexpr const char* iname = "OLV.OLVIServiceInfo";

    virtual OLVResult_24_8 getServiceInfo(const std::string& key, std::string& value) = 0;
    virtual OLVResult_24_8 getMajorVersion(std::string& value) = 0;
    virtual OLVResult_24_8 getMinorVersion(std::string& value) = 0;
    virtual OLVResult_24_8 getBuildNumber(std::string& value) = 0;
    virtual OLVResult_24_8 getKernelMajorVersion(std::string& value) = 0;
    virtual OLVResult_24_8 getKernelMinorVersion(std::string& value) = 0;
    virtual OLVResult_24_8 getBuildDate(std::string& value) = 0;
    virtual OLVResult_24_8 getBuildTime(std::string& value) = 0;
    virtual OLVResult_24_8 getPlatform(std::string& value) = 0;
    virtual OLVResult_24_8 getComponentName(std::string& value) = 0;

protected:
    ~OLVIServiceInfoInterface() = default;
};

namespace Framework {

class OLVIObjectCleanupInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x101624d6c4c936a3, 0x873c58c542223e4f};
    static constexpr const char* iname = "OLV.Framework.OLVIObjectCleanup";

    virtual OLVResult_24_8 cleanup() = 0;

protected:
    ~OLVIObjectCleanupInterface() = default;
};

namespace Scripting {

// The type codes of the types a component's interfaces define and use, for scripting layers.
class OLVITypeProviderInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x483bee7ad9913217, 0x9d654bdc4d7dfae8};
    static constexpr const char* iname = "OLV.Framework.Scripting.OLVITypeProvider";

    virtual void getTypes(OLVSequence<OLVTypeCode_24_8>& types) = 0;

protected:
    ~OLVITypeProviderInterface() = default;
};

} // namespace Scripting
} // namespace Framework
} // namespace OLV
