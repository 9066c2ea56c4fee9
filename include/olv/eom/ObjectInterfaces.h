// The object model's interfaces: the common object interfaces (built from the operation tables
// in CommonOperations.def), models, change entries, managers, the object service, and the
// interfaces of the core service that the base library and components call.
#pragma once

#include "olv/eom/Types.h"
#include "olv/kernel/OLVAny.h"
#include "olv/kernel/OLVResult.h"
#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/kernel/OLVTypeCode.h"
#include "olv/pfw/PersistenceInterfaces.h"
#include "olv/pfw/Types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OLV::Util::Containers {

// A set of 32-bit integers.
class OLVIInt32SetInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x2b7d91c6e04f3a85, 0x96e1f03a7c5b2d48};
    static constexpr const char* iname = "OLV.Util.Containers.OLVIInt32Set";

    virtual OLVSequence<std::int32_t> getValues() = 0;
    virtual bool contains(std::int32_t value) = 0;

protected:
    ~OLVIInt32SetInterface() = default;
};

} // namespace OLV::Util::Containers

namespace OLV::EOM {

using PersistenceFW::CAEData::ContainerQuery;
using PersistenceFW::CAEData::DisplayAttributes;
using PersistenceFW::CAEData::GUIDDATA;
using PersistenceFW::CAEData::GUIDSequence;
using PersistenceFW::CAEData::IContainerInterface;
using PersistenceFW::CAEData::IDynamicPersistentObjectInterface;
using PersistenceFW::CAEData::IPersistentObjectInterface;
using PersistenceFW::CAEData::ModelSpecification;
using PersistenceFW::CAEData::ProjectSpecification;

class IEOMObjectInterface;
class IEOMObjectManagerInterface;
class IEOMChangeEntryInterface;
using IEOMObjectSequence = OLVSequence<OLVSmartPointer<IEOMObjectInterface>>;
using IEOMChangeEntrySequence = OLVSequence<OLVSmartPointer<IEOMChangeEntryInterface>>;

// An instance of a part in an assembly tree.
class IEOMInstanceInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x9c3e5a17b80d4f26, 0x8f4a2c6e1d9b0735};
    static constexpr const char* iname = "OLV.EOM.IEOMInstance";

    virtual UnicodeString getInstanceName() = 0;
    virtual OLVSmartPointer<IEOMInstanceInterface> getParentInstance() = 0;

protected:
    ~IEOMInstanceInterface() = default;
};

// One recorded change of an object, at a revision of its model.
class IEOMChangeEntryInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x4e8b1f6a23c95d70, 0xb3d67e0f4a2c9158};
    static constexpr const char* iname = "OLV.EOM.IEOMChangeEntry";

    virtual std::uint64_t getRevision() = 0;
    virtual GUIDDATA getObjectGUID() = 0;
    virtual UnicodeString getDescription() = 0;

protected:
    ~IEOMChangeEntryInterface() = default;
};

// A model: one file of stored objects (or an in-memory one), with its root object.
class IEOMModelInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x7a2f4c9e06b13d58, 0x81e5b3a9c70d2f64};
    static constexpr const char* iname = "OLV.EOM.IEOMModel";

    // Called during a save with the objects written so far and the number to write.
    using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

    virtual UnicodeString getPath() = 0; // empty for an in-memory model
    virtual bool isInMemory() = 0;
    virtual bool isOpen() = 0;
    // The parent under which clients create their objects.
    virtual OLVSmartPointer<IDynamicPersistentObjectInterface> getRootObject() = 0;
    // Writes the working state in one transaction; raises EOMException naming the file and cause.
    virtual void save() = 0;
    virtual void setProgressCallback(ProgressCallback callback) = 0;
    // Every stored object of the model, the root first, then in creation order.
    virtual PersistenceFW::CAEData::DynamicPersistentObjectSequence getAllObjects() = 0;
    virtual OLVSmartPointer<IDynamicPersistentObjectInterface> findObjectByGUID(const GUIDDATA& guid) = 0;
    // The model's revision: it grows by one with every change of a stored object.
    virtual std::uint64_t getRevision() = 0;

protected:
    ~IEOMModelInterface() = default;
};

} // namespace OLV::EOM

namespace OLV::PersistenceFW::DbRepair {

class IObjectRepairInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x520b11c44e153ffb, 0x9f12d4f428b1a532};
    static constexpr const char* iname = "OLV.PersistenceFW.DbRepair.IObjectRepair";

#define EOM_STRING_PARAM std::string
#define EOM_OP(position, kind, result, name, params, args) virtual result name params = 0;
#include "olv/eom/RepairOperations.def"
#undef EOM_OP
#undef EOM_STRING_PARAM

protected:
    ~IObjectRepairInterface() = default;
};

} // namespace OLV::PersistenceFW::DbRepair

namespace OLV::EOM {

#define EOM_STRING_PARAM std::string
#define EOM_OP(position, kind, result, name, params, args) virtual result name params = 0;

class IEOMDependenciesInterface : public PersistenceFW::DbRepair::IObjectRepairInterface {
public:
    static constexpr OLVUUID iid{0xd8fbf8f566a43648, 0x84543ac17f73a460};
    static constexpr const char* iname = "OLV.EOM.IEOMDependencies";
#include "olv/eom/DependencyOperations.def"
protected:
    ~IEOMDependenciesInterface() = default;
};

class IEOMObjectInterface : public IEOMDependenciesInterface {
public:
    static constexpr OLVUUID iid{0x0ed91838164f3111, 0xa17624d6083d3df8};
    static constexpr const char* iname = "OLV.EOM.IEOMObject";
#include "olv/eom/ObjectOperations.def"
protected:
    ~IEOMObjectInterface() = default;
};

class IEOMDynamicObjectInterface : public IEOMObjectInterface {
public:
    static constexpr OLVUUID iid{0xca55a4b1e7843dab, 0xae131a476d55067c};
    static constexpr const char* iname = "OLV.EOM.IEOMDynamicObject";
#include "olv/eom/DynamicObjectOperations.def"
protected:
    ~IEOMDynamicObjectInterface() = default;
};

#undef EOM_OP
#undef EOM_STRING_PARAM

// An object whose stored object is a core object of the persistence framework (a generic
// container, for instance). It adds no operation.
class IEOMExtendedCoreObjectInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0xdfa365640a9f36d5, 0x96fc7ed771a5118a};
    static constexpr const char* iname = "OLV.EOM.IEOMExtendedCoreObject";

protected:
    ~IEOMExtendedCoreObjectInterface() = default;
};

class IEOMObjectFactoryInterface;

// Positions 5 to 7 of every manager interface.
class IEOMExtensionObjectManagerInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xaf02b0891f6e3fe7, 0xa9e46cd7cff78cb8};
    static constexpr const char* iname = "OLV.EOM.IEOMExtensionObjectManager";

    // Extension factories add interfaces to the manager's objects: an object asked for an
    // identifier it does not know asks the factory registered under that identifier's name.
    virtual void registerExtensionFactory(const UnicodeString& interfaceName, const OLVIService& factory) = 0;
    virtual void removeExtensionFactory(const UnicodeString& interfaceName) = 0;
    virtual OLVIService getExtensionFactory(const UnicodeString& interfaceName) = 0;

protected:
    ~IEOMExtensionObjectManagerInterface() = default;
};

// Positions 8 to 19 of every manager interface.
class IEOMObjectManagerInterface : public IEOMExtensionObjectManagerInterface {
public:
    static constexpr OLVUUID iid{0x434095a8f58b3185, 0xb5f08a238c767bf5};
    static constexpr const char* iname = "OLV.EOM.IEOMObjectManager";

    virtual UnicodeString getObjectTypeName() = 0;
    virtual UnicodeString getManagerInterfaceName() = 0;
    virtual UnicodeString getObjectInterfaceName() = 0;
    virtual OLVSmartPointer<IEOMObjectFactoryInterface> getObjectFactory() = 0;
    virtual OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& name, const OLVIService& parent) = 0;
    virtual OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) = 0;
    virtual OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& name, const OLVIService& parent) = 0;
    virtual void setDebug(std::int64_t level) = 0;
    virtual std::int64_t getDebug(std::int64_t mask) = 0;
    virtual bool getUseProxyCache() = 0;
    virtual OLVIService getModelCache() = 0;
    virtual void setModelCache(const OLVIService& cache) = 0;

protected:
    ~IEOMObjectManagerInterface() = default;
};

// The core service's object factory: the object-model object of a stored object.
class IEOMObjectFactoryInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xa2d1d8b2bb883e00, 0x82b31b4223aee3c5};
    static constexpr const char* iname = "OLV.EOM.IEOMObjectFactory";

    // The live wrapper of the stored object, or a new one made by the manager registered for
    // its stored type; raises EOMException naming the type when no manager serves it.
    virtual OLVIService wrapStoredObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) = 0;

protected:
    ~IEOMObjectFactoryInterface() = default;
};

// The core's proxy cache: live wrappers by stored object, held weakly.
class IEOMProxyCacheInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x597950a8ca4c33ab, 0x9c846e428337fa72};
    static constexpr const char* iname = "OLV.EOM.IEOMProxyCache";

    // Enters a new wrapper; a released wrapper does not stay alive through the cache.
    virtual void cacheObject(const OLVSmartPointer<IEOMObjectInterface>& object) = 0;
    // The live wrapper of a stored object, or empty.
    virtual OLVSmartPointer<IEOMObjectInterface> lookupObject(const OLVSmartPointer<IPersistentObjectInterface>& stored) = 0;
    // How many wrappers the cache holds that are still alive.
    virtual std::int64_t getLiveObjectCount() = 0;

protected:
    ~IEOMProxyCacheInterface() = default;
};

// The core's registry of managers by stored type name. Registrations are weak: a manager that
// goes away leaves the registry. A later registration of a type shadows an earlier one until it
// goes.
class IEOMManagerRegistryInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x3c5e7a9102d84b6f, 0xa7f1c3e5092b4d86};
    static constexpr const char* iname = "OLV.EOM.IEOMManagerRegistry";

    virtual void registerManager(const UnicodeString& typeName, const OLVSmartPointer<IEOMObjectManagerInterface>& manager) = 0;
    virtual void unregisterManager(const UnicodeString& typeName, const OLVSmartPointer<IEOMObjectManagerInterface>& manager) = 0;
    virtual OLVSmartPointer<IEOMObjectManagerInterface> findManager(const UnicodeString& typeName) = 0;

protected:
    ~IEOMManagerRegistryInterface() = default;
};

class IEOMObjectServiceInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0xb35e30e5d0843bf2, 0xa580fe146e5f3789};
    static constexpr const char* iname = "OLV.EOM.IEOMObjectService";

    virtual void setFallbackFactory(const OLVSmartPointer<IEOMObjectFactoryInterface>& factory) = 0;
    virtual OLVSequence<UnicodeString> getAdaptedTypes() = 0;
    virtual OLVSmartPointer<IEOMObjectManagerInterface> getManager(const UnicodeString& typeName) = 0;
    virtual void setDebug(std::int64_t level) = 0;
    virtual std::int64_t getDebug(std::int64_t mask) = 0;

protected:
    ~IEOMObjectServiceInterface() = default;
};

// The core's own object types: a geometry (its core object is an IGeometryInterface) and a
// mesh body (its core object is an IMeshBodyInterface). They add no operation to the common
// ones.
class IEOMGeometryInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0x83d2beebeda53fa3, 0x95a42e428c872767};
    static constexpr const char* iname = "OLV.EOM.IEOMGeometry";

protected:
    ~IEOMGeometryInterface() = default;
};

class IEOMMeshBodyInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0x0c3c2398f7923336, 0x8250b7dbf4ed9727};
    static constexpr const char* iname = "OLV.EOM.IEOMMeshBody";

protected:
    ~IEOMMeshBodyInterface() = default;
};

} // namespace OLV::EOM
