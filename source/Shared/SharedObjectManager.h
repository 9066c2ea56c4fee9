// SharedObjectManager<Traits>: what the component's four managers share. A manager creates a
// new object of its type in a model, opens one by name or wraps a stored object, and hands out
// the object's service object through the typed object interface. Each of the four managers
// derives from it with a row of traits and answers its three names:
//
//   struct TableTraits {
//       using ObjectInterface = IEOMRealRealTableInterface;
//       static constexpr auto createServiceObject =
//       &OLVISharedAdapterServiceAccess::createRealRealTable; static constexpr bool extendedCore =
//       false;     // createDPO/wrapDPO, not ...ExtendedCore static constexpr bool placeInContainer
//       = false; // true: placed in the parent's generic container
//   };
//
// A manager made without an object factory (the core service was not available) refuses
// create, open and wrap with an EOMException before it makes anything: it could not enter a
// new object in the core's proxy cache.
#pragma once

#include "CreationInterface.h"
#include "olv/eom/EOMObjectManager.h"
#include "olv/shared/SharedInterfaces.h"

namespace OLV::EOM {

namespace detail {
// The type name of the generic container that createDPO places new objects in.
const UnicodeString& genericContainerType();
[[noreturn]] void throwNoObjectFactory(const UnicodeString& objectTypeName);
} // namespace detail

template <class Traits> class SharedObjectManager : public EOMObjectManager {
public:
    using ObjectInterface = typename Traits::ObjectInterface;
    using ObjectPointer = OLVSmartPointer<ObjectInterface>;

    SharedObjectManager(OLVIServiceAccess* serviceAccess,
                        const OLVSmartPointer<IEOMObjectFactoryInterface>& factory)
        : EOMObjectManager(serviceAccess, factory) {}

    ObjectPointer create(const UnicodeString& name, const OLVIService& parent) {
        requireObjectFactory();
        const UnicodeString& containerType =
            Traits::placeInContainer ? detail::genericContainerType() : noText();
        OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
        if constexpr (Traits::extendedCore)
            stored = createExtendedCore(name, parent, EOMDataObjects, Traits::placeInContainer,
                                        containerType, noText());
        else
            stored = createDPO(name, parent, EOMDataObjects, Traits::placeInContainer,
                               containerType, noText());
        return makeServiceObject(stored, Created);
    }

    ObjectPointer open(const UnicodeString& name, const OLVIService& parent) {
        requireObjectFactory();
        const OLVSmartPointer<IDynamicPersistentObjectInterface> stored =
            openDPO(name, parent, noText());
        OLVSmartPointer<IEOMObjectInterface> existing;
        (void)quickwrapDPO(stored, existing);
        if (!existing.isNull())
            return narrowTo<ObjectInterface>(existing);
        return makeServiceObject(stored, Opened);
    }

    ObjectPointer wrap(const OLVIService& service) {
        requireObjectFactory();
        OLVSmartPointer<IEOMObjectInterface> existing;
        OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
        if constexpr (Traits::extendedCore)
            stored = wrapExtendedCore(service, existing, noText());
        else
            stored = wrapDPO(service, existing, noText());
        if (!existing.isNull())
            return narrowTo<ObjectInterface>(existing);
        return makeServiceObject(stored, Wrapped);
    }

    OLVSmartPointer<IEOMObjectInterface> createObject(const UnicodeString& name,
                                                      const OLVIService& parent) override {
        return narrowTo<IEOMObjectInterface>(create(name, parent));
    }
    OLVSmartPointer<IEOMObjectInterface> wrapObject(const OLVIService& stored) override {
        return narrowTo<IEOMObjectInterface>(wrap(stored));
    }
    OLVSmartPointer<IEOMObjectInterface> openObject(const UnicodeString& name,
                                                    const OLVIService& parent) override {
        return narrowTo<IEOMObjectInterface>(open(name, parent));
    }

private:
    static const UnicodeString& noText() {
        static const UnicodeString empty;
        return empty;
    }

    void requireObjectFactory() {
        if (getObjectFactory().isNull())
            detail::throwNoObjectFactory(getObjectTypeName());
    }

    // The service object of a stored object, with its implementation object, entered in the
    // core's proxy cache.
    ObjectPointer
    makeServiceObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                      ConstructOption option) {
        OLVISharedAdapterServiceAccess& creation = creationInterfaceOf(getServiceAccess());
        ObjectPointer object;
        {
            const OLVIService own = getServiceAccess()->getOLVIService();
            const auto manager = narrowTo<IEOMObjectManagerInterface>(own);
            const OLVIService made =
                (creation.*Traits::createServiceObject)(manager, stored, option);
            narrow(object, made, true);
        }
        const auto cache = narrowTo<IEOMProxyCacheInterface>(getObjectFactory());
        cache->cacheObject(narrowTo<IEOMObjectInterface>(object));
        return object;
    }
};

} // namespace OLV::EOM
