// EOMObjectManager: the base class of a type's manager, which creates, opens and wraps the
// stored objects of its type.
//
// The stored type name of every object a manager makes is its getObjectTypeName(). Names are
// unique per parent and type.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ServiceAccess.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace OLV::EOM {

class OLV_API EOMObjectManager {
public:
    EOMObjectManager(OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectFactoryInterface>& objectFactory);
    EOMObjectManager(const EOMObjectManager&) = delete;
    EOMObjectManager& operator=(const EOMObjectManager&) = delete;
    virtual ~EOMObjectManager();

    virtual void registerExtensionFactory(const UnicodeString& interfaceName, const OLVIService& factory);
    virtual void removeExtensionFactory(const UnicodeString& interfaceName);
    virtual OLVIService getExtensionFactory(const UnicodeString& interfaceName);
    virtual UnicodeString getObjectTypeName() = 0;
    virtual UnicodeString getManagerInterfaceName() = 0;
    virtual UnicodeString getObjectInterfaceName() = 0;
    virtual OLVSmartPointer<IEOMObjectFactoryInterface> getObjectFactory();
    virtual OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& name, const OLVIService& parent) = 0;
    virtual OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) = 0;
    virtual OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& name, const OLVIService& parent) = 0;
    virtual void setDebug(std::int64_t level);
    virtual std::int64_t getDebug(std::int64_t mask);
    // True: the manager's new objects are entered in the core's proxy cache.
    virtual bool getUseProxyCache();
    virtual OLVIService getModelCache();
    virtual void setModelCache(const OLVIService& cache);

    OLVIServiceAccess* getServiceAccess() const noexcept { return serviceAccess_; }

protected:
    // A new stored object of this manager's type, named `name`, under `parent` (an object-model
    // object, a stored object or a model; a model means its root object). `group` is kept as the
    // object's type group. With `placeInContainer` true and `containerType`
    // "Simulation.GenericContainer", the new object is also put in the parent's generic container
    // when the parent is (or has as core object) a generic container. `variant` is kept as the
    // object's stored variant text. A taken name raises EOMException.
    OLVSmartPointer<IDynamicPersistentObjectInterface> createDPO(const UnicodeString& name, const OLVIService& parent,
                                                                 EOMObjectTypeGroups group, bool placeInContainer,
                                                                 const UnicodeString& containerType,
                                                                 const UnicodeString& variant);
    // The same, for an object whose stored object is a generic container.
    OLVSmartPointer<IDynamicPersistentObjectInterface> createExtendedCore(const UnicodeString& name, const OLVIService& parent,
                                                                          EOMObjectTypeGroups group, bool placeInContainer,
                                                                          const UnicodeString& containerType,
                                                                          const UnicodeString& variant);
    // The stored object of this manager's type named `name` under `parent`; raises
    // EOMException naming the name when there is none. `variant` is not used for the search.
    OLVSmartPointer<IDynamicPersistentObjectInterface> openDPO(const UnicodeString& name, const OLVIService& parent,
                                                               const UnicodeString& variant);
    // Returns the stored object and sets `existing` to its live wrapper, if it has one.
    OLVSmartPointer<IDynamicPersistentObjectInterface> quickwrapDPO(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                                                                    OLVSmartPointer<IEOMObjectInterface>& existing);
    // The stored object behind `service` (a stored object or an object-model object), which must
    // be of this manager's type (EOMException naming both types otherwise), and its live wrapper.
    OLVSmartPointer<IDynamicPersistentObjectInterface> wrapDPO(const OLVIService& service,
                                                               OLVSmartPointer<IEOMObjectInterface>& existing,
                                                               const UnicodeString& variant);
    OLVSmartPointer<IDynamicPersistentObjectInterface> wrapExtendedCore(const OLVIService& service,
                                                                        OLVSmartPointer<IEOMObjectInterface>& existing,
                                                                        const UnicodeString& variant);

private:
    OLVIServiceAccess* serviceAccess_;
    OLVSmartPointer<IEOMObjectFactoryInterface> objectFactory_;
    std::mutex mutex_;
    std::map<UnicodeString, OLVIService> extensionFactories_;
    std::int64_t debug_ = 0;
    OLVIService modelCache_;
};

} // namespace OLV::EOM
