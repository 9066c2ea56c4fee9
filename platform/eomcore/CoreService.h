// CoreService: the service object of "OLV.EOM.EOMCore".
//
// The factory makes one for every request of the service; all of a kernel's core service
// objects share the kernel's CoreState. It offers the object factory, the proxy cache, the
// manager registry, the model service, the geometry service and the service information.
#pragma once

#include "CoreState.h"
#include "ServiceParts.h"

#include "olv/eom/ObjectInterfaces.h"
#include "olv/eom/core/GeometryServiceInterface.h"
#include "olv/eom/core/ModelServiceInterface.h"

#include <memory>

namespace OLV::EOM::Core {

class CoreService final
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                            IEOMObjectFactoryInterface, IEOMProxyCacheInterface,
                            IEOMManagerRegistryInterface, IEOMModelServiceInterface,
                            IEOMGeometryServiceInterface, ServiceInfoPart> {
    using Offered = InterfaceList<IEOMObjectFactoryInterface, IEOMProxyCacheInterface,
                                  IEOMManagerRegistryInterface, IEOMModelServiceInterface,
                                  IEOMGeometryServiceInterface, OLVIServiceInfoInterface>;

public:
    // The object the factory hands to the kernel: joins the kernel's core state, making it on
    // first use. Raises EOMException when the kernel has shut down.
    explicit CoreService(OLVIFactoryAccess* access);
    // A core service object of the core's own (the object factory of its managers), handed out
    // with one reference.
    static OLVIService createOwn(OLVIFactoryAccess* access, std::weak_ptr<CoreState> state);

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        return Offered::lookup(this, id, out);
    }
    std::string getServiceName() override { return "OLV.EOM.EOMCore:CoreService"; }

    // IEOMObjectFactoryInterface
    OLVIService
    wrapStoredObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) override;

    // IEOMProxyCacheInterface
    void cacheObject(const OLVSmartPointer<IEOMObjectInterface>& object) override;
    OLVSmartPointer<IEOMObjectInterface>
    lookupObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) override;
    std::int64_t getLiveObjectCount() override;

    // IEOMManagerRegistryInterface
    void registerManager(const UnicodeString& typeName,
                         const OLVSmartPointer<IEOMObjectManagerInterface>& manager) override;
    // Does nothing once the kernel has shut down: its registry went with it.
    void unregisterManager(const UnicodeString& typeName,
                           const OLVSmartPointer<IEOMObjectManagerInterface>& manager) override;
    OLVSmartPointer<IEOMObjectManagerInterface> findManager(const UnicodeString& typeName) override;

    // IEOMModelServiceInterface
    OLVSmartPointer<IEOMModelInterface> createModel(const std::string& path) override;
    OLVSmartPointer<IEOMModelInterface> openModel(const std::string& path) override;
    void saveModel(const OLVSmartPointer<IEOMModelInterface>& model) override;
    void closeModel(const OLVSmartPointer<IEOMModelInterface>& model) override;
    IEOMModelSequence getOpenModels() override;

    // IEOMGeometryServiceInterface
    OLVSmartPointer<IEOMGeometryInterface> createGeometry(const UnicodeString& name,
                                                          const OLVIService& parent) override;
    OLVSmartPointer<IEOMMeshBodyInterface> createMeshBody(const UnicodeString& name,
                                                          const OLVIService& parent) override;
    OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface>
    createMesh(const UnicodeString& name, const OLVSmartPointer<IEOMGeometryInterface>& geometry,
               const ArrayPtr1<std::int64_t>& nodeIds,
               const OLVSmartPointer<IEOMMeshBodyInterface>& owner) override;

private:
    CoreService(OLVIFactoryAccess* access, std::weak_ptr<CoreState> state);

    // The shared state, or EOMException when the kernel has shut down.
    std::shared_ptr<CoreState> state() const;
    Kernel& kernel();

    std::weak_ptr<CoreState> state_;
};

} // namespace OLV::EOM::Core
