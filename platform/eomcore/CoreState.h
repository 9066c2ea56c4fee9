// CoreState: what every core service object of one kernel shares.
//
// Kept as the kernel extension "OLV.EOM.EOMCore.state", so it lives until the kernel shuts
// down. It holds the manager registry, the proxy cache and the core's own two managers, which
// it registers on first use. Service objects hold it weakly: the managers' object factory is a
// core service object, and a strong hold there would keep the state alive through itself.
#pragma once

#include "ManagerRegistry.h"
#include "ProxyCache.h"

#include "olv/kernel/Kernel.h"

#include <memory>
#include <mutex>

namespace OLV::EOM::Core {

class CoreState : public std::enable_shared_from_this<CoreState> {
public:
    // The state of the kernel behind `access`, with the core's own managers made and
    // registered; EOMException when that kernel has shut down.
    static std::shared_ptr<CoreState> forFactoryAccess(OLVIFactoryAccess* access);

    ManagerRegistry& registry() noexcept { return registry_; }
    ProxyCache& proxies() noexcept { return proxies_; }
    OLVSmartPointer<IEOMObjectManagerInterface> geometryManager();
    OLVSmartPointer<IEOMObjectManagerInterface> meshBodyManager();

private:
    void makeOwnManagers(OLVIFactoryAccess* access);

    ManagerRegistry registry_;
    ProxyCache proxies_;
    std::mutex managersMutex_;
    // Held strongly: nothing else keeps the core's own managers alive.
    OLVSmartPointer<IEOMObjectManagerInterface> geometryManager_;
    OLVSmartPointer<IEOMObjectManagerInterface> meshBodyManager_;
};

} // namespace OLV::EOM::Core
