// The core's own object types "Part::Geometry" and "Part::MeshBody": their implementation
// objects, their managers and the service objects (ties) that expose both.
//
// A type is described once by its traits (GeometryType, MeshBodyType); the object, manager and
// tie classes are templates over them:
//
//   OLVIService manager = CoreManagerTie<GeometryType>::create(factoryAccess, objectFactory);
//   auto geometry = narrowTo<IEOMObjectManagerInterface>(manager)->createObject("V1", root);
#pragma once

#include "ServiceParts.h"

#include "olv/eom/EOMObject.h"
#include "olv/eom/EOMManagerOperations.h"
#include "olv/eom/EOMObjectManager.h"
#include "olv/eom/EOMObjectOperations.h"
#include "olv/eom/core/CoreVocabulary.h"

#include <memory>

namespace OLV::EOM::Core {

using PersistenceFW::CAEData::StoredObjectKind;

struct GeometryType {
    using Interface = IEOMGeometryInterface;
    static constexpr const char* typeName = geometryTypeName;
    static constexpr StoredObjectKind kind = StoredObjectKind::Geometry;
    static constexpr const char* kindText = "a geometry";
    static constexpr const char* objectServiceName = "OLV.EOM.EOMCore:Geometry";
    static constexpr const char* managerServiceName = "OLV.EOM.EOMCore:GeometryManager";
};

struct MeshBodyType {
    using Interface = IEOMMeshBodyInterface;
    static constexpr const char* typeName = meshBodyTypeName;
    static constexpr StoredObjectKind kind = StoredObjectKind::MeshBody;
    static constexpr const char* kindText = "a mesh body";
    static constexpr const char* objectServiceName = "OLV.EOM.EOMCore:MeshBody";
    static constexpr const char* managerServiceName = "OLV.EOM.EOMCore:MeshBodyManager";
};

// Raises EOMException unless `stored` is of `kind`, which `kindText` names.
void requireStoredKind(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                       StoredObjectKind kind, const char* kindText);

// The implementation object of a geometry or mesh body. Its stored object is its core object
// (answering IGeometryInterface or IMeshBodyInterface), so deleting the object deletes it.
template <class Type> class CoreObject final : public EOMExtendedCoreObject {
public:
    CoreObject(OLVIServiceAccess* serviceAccess,
               const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
               const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
               ConstructOption option)
        : EOMExtendedCoreObject(serviceAccess, manager, stored, option, true) {
        requireStoredKind(stored, Type::kind, Type::kindText);
    }
};

using Geometry = CoreObject<GeometryType>;
using MeshBody = CoreObject<MeshBodyType>;

template <class Type>
class CoreObjectTie final
    : public OLVServiceJoin<
          OLVServiceAccess_24_8, OLVServiceAccess_24_8,
          EOMObjectOperations<CoreObjectTie<Type>, typename Type::Interface, CoreObject<Type>>,
          ServiceInfoPart> {
    using Interface = typename Type::Interface;
    using Offered =
        InterfaceList<Interface, IEOMDynamicObjectInterface, IEOMObjectInterface,
                      IEOMDependenciesInterface, PersistenceFW::DbRepair::IObjectRepairInterface,
                      OLVIServiceInfoInterface>;

public:
    // A new object over `stored`, handed out with one reference.
    static OLVIService create(OLVIFactoryAccess* access,
                              const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                              const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                              ConstructOption option) {
        auto* tie = new CoreObjectTie(access);
        OLVIService handle(static_cast<OLVIServiceAccess*>(tie));
        // Made once the tie's interfaces are in place, for the object may use them while it is
        // built; if it throws, the handle takes the tie down with it.
        tie->object_ = std::make_unique<CoreObject<Type>>(tie, manager, stored, option);
        return handle;
    }

    CoreObject<Type>* implementationObject() const { return object_.get(); }

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        // The object answers first: its manager's extension factories may add interfaces.
        if (out && object_ && object_->getInterface(id, out) == OLV_INTERFACE_FOUND)
            return OLV_INTERFACE_FOUND;
        return Offered::lookup(this, id, out);
    }
    std::string getServiceName() override { return Type::objectServiceName; }
    void* getImplementation() override { return object_.get(); }

private:
    explicit CoreObjectTie(OLVIFactoryAccess* access)
        : CoreObjectTie::OLVServiceJoin(access, false) {}

    std::unique_ptr<CoreObject<Type>> object_;
};

// The manager of a geometry or mesh body type. Its objects are entered in the core's proxy
// cache, reached through the manager's object factory.
template <class Type> class CoreObjectManager final : public EOMObjectManager {
public:
    CoreObjectManager(OLVIServiceAccess* serviceAccess,
                      const OLVSmartPointer<IEOMObjectFactoryInterface>& factory)
        : EOMObjectManager(serviceAccess, factory) {}

    UnicodeString getObjectTypeName() override { return UnicodeString(Type::typeName); }
    // These managers offer no typed manager interface of their own.
    UnicodeString getManagerInterfaceName() override {
        return UnicodeString(IEOMObjectManagerInterface::iname);
    }
    UnicodeString getObjectInterfaceName() override {
        return UnicodeString(Type::Interface::iname);
    }

    OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& name,
                                                      const OLVIService& parent) override;
    OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) override;
    OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& name,
                                                    const OLVIService& parent) override;

private:
    OLVSmartPointer<IEOMObjectInterface>
    makeObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
               ConstructOption option);
};

// Instantiated once, in CoreObjects.cpp.
extern template class CoreObjectManager<GeometryType>;
extern template class CoreObjectManager<MeshBodyType>;

using GeometryManager = CoreObjectManager<GeometryType>;
using MeshBodyManager = CoreObjectManager<MeshBodyType>;

template <class Type>
class CoreManagerTie final
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                            EOMManagerOperations<CoreManagerTie<Type>, IEOMObjectManagerInterface, CoreObjectManager<Type>>,
                            ServiceInfoPart> {
    using Offered = InterfaceList<IEOMObjectManagerInterface, IEOMExtensionObjectManagerInterface,
                                  OLVIServiceInfoInterface>;

public:
    // A new manager whose objects use `factory`, handed out with one reference.
    static OLVIService create(OLVIFactoryAccess* access,
                              const OLVSmartPointer<IEOMObjectFactoryInterface>& factory) {
        auto* tie = new CoreManagerTie(access);
        OLVIService handle(static_cast<OLVIServiceAccess*>(tie));
        tie->manager_ = std::make_unique<CoreObjectManager<Type>>(tie, factory);
        return handle;
    }

    CoreObjectManager<Type>* implementationObject() const { return manager_.get(); }

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        return Offered::lookup(this, id, out);
    }
    std::string getServiceName() override { return Type::managerServiceName; }
    void* getImplementation() override { return manager_.get(); }

private:
    explicit CoreManagerTie(OLVIFactoryAccess* access)
        : CoreManagerTie::OLVServiceJoin(access, false) {}

    std::unique_ptr<CoreObjectManager<Type>> manager_;
};

} // namespace OLV::EOM::Core
