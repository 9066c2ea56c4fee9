// EOMManagerOperations: positions 5 to 19 of a manager interface, forwarded to the manager
// object of a manager tie. Every manager tie of every component is built on it.
//
//   class TableManagerTie : public ..., public EOMManagerOperations<TableManagerTie,
//                                                                 ITableManagerInterface, TableManager> {
//   public:
//       TableManager* implementationObject() const { return manager_.get(); }
//   };
//
// Each forward calls the manager's virtual operation of the same name, so a type's override is
// the one that runs, and returns its result unchanged.
#pragma once

#include "olv/eom/ObjectInterfaces.h"

namespace OLV::EOM {

template <class Derived, class Interface, class Manager> class EOMManagerOperations : public Interface {
public:
    void registerExtensionFactory(const UnicodeString& interfaceName, const OLVIService& factory) override {
        manager().registerExtensionFactory(interfaceName, factory);
    }
    void removeExtensionFactory(const UnicodeString& interfaceName) override {
        manager().removeExtensionFactory(interfaceName);
    }
    OLVIService getExtensionFactory(const UnicodeString& interfaceName) override {
        return manager().getExtensionFactory(interfaceName);
    }
    UnicodeString getObjectTypeName() override { return manager().getObjectTypeName(); }
    UnicodeString getManagerInterfaceName() override { return manager().getManagerInterfaceName(); }
    UnicodeString getObjectInterfaceName() override { return manager().getObjectInterfaceName(); }
    OLVSmartPointer<IEOMObjectFactoryInterface> getObjectFactory() override { return manager().getObjectFactory(); }
    OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& name, const OLVIService& parent) override {
        return manager().createObject(name, parent);
    }
    OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) override {
        return manager().wrapObject(stored);
    }
    OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& name, const OLVIService& parent) override {
        return manager().openObject(name, parent);
    }
    void setDebug(std::int64_t level) override { manager().setDebug(level); }
    std::int64_t getDebug(std::int64_t mask) override { return manager().getDebug(mask); }
    bool getUseProxyCache() override { return manager().getUseProxyCache(); }
    OLVIService getModelCache() override { return manager().getModelCache(); }
    void setModelCache(const OLVIService& cache) override { manager().setModelCache(cache); }

protected:
    ~EOMManagerOperations() = default;

    Manager& manager() { return *static_cast<Derived*>(this)->implementationObject(); }
};

} // namespace OLV::EOM
