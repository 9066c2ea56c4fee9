// EOMObjectService: the base class of a component's object service, which holds the managers
// of the types the component adapts.
//
// addManager keeps the manager and registers it with the core service (reached through the
// manager's object factory) under its stored type name; the destructor unregisters them.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ServiceAccess.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace OLV::EOM {

class OLV_API EOMObjectService {
public:
    explicit EOMObjectService(OLVIServiceAccess* serviceAccess);
    EOMObjectService(const EOMObjectService&) = delete;
    EOMObjectService& operator=(const EOMObjectService&) = delete;
    virtual ~EOMObjectService();

    // The factory asked for types no manager of this service adapts (through its manager
    // registry).
    virtual void setFallbackFactory(const OLVSmartPointer<IEOMObjectFactoryInterface>& factory);
    // The stored type names of the managers, in the order they were added.
    virtual OLVSequence<UnicodeString> getAdaptedTypes();
    // The manager of a type; for another type the fallback's, or empty.
    virtual OLVSmartPointer<IEOMObjectManagerInterface> getManager(const UnicodeString& typeName);
    virtual void setDebug(std::int64_t level);
    virtual std::int64_t getDebug(std::int64_t mask);
    // Unregisters the managers from the core and lets them go; the service adapts nothing after.
    virtual OLVResult_24_8 cleanup();

    OLVIServiceAccess* getServiceAccess() const noexcept { return serviceAccess_; }
    std::size_t managerCount() const;

protected:
    void addManager(const OLVSmartPointer<IEOMObjectManagerInterface>& manager);

private:
    struct Entry {
        UnicodeString typeName;
        OLVSmartPointer<IEOMObjectManagerInterface> manager;
    };

    OLVIServiceAccess* serviceAccess_;
    mutable std::mutex mutex_;
    std::vector<Entry> managers_;
    OLVSmartPointer<IEOMObjectFactoryInterface> fallback_;
    std::int64_t debug_ = 0;
};

} // namespace OLV::EOM
