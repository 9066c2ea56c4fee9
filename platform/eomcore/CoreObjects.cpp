/*
 * Makes, wraps and opens objects of the two core types. Each public path first settles on a stored
 * object, and wrapping and opening stop there when a wrapper for it already exists. Otherwise
 * makeObject builds the tie, whose object checks the stored kind, and offers the result to the
 * proxy cache.
 */
#include "CoreObjects.h"

#include "CoreSupport.h"

#include "olv/eom/ModelStore.h"

namespace OLV::EOM::Core {

void requireStoredKind(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                       StoredObjectKind kind, const char* kindText) {
    if (stored->storedKind() != kind)
        throwEOMError(CoreError::WrongStoredKind,
                      "The stored object \"" + narrowText(stored->name()) + "\" of type \"" +
                          narrowText(stored->typeName()) + "\" is not " + kindText);
}

template <class Type>
OLVSmartPointer<IEOMObjectInterface>
CoreObjectManager<Type>::createObject(const UnicodeString& name, const OLVIService& parent) {
    const OLVSmartPointer<IDynamicPersistentObjectInterface> parentStored =
        ModelStore::resolveStoredObject(parent);
    // Checked before createStoredObject runs, so a refused parent leaves nothing new in the model.
    if (parentStored.isNull())
        throwEOMError(CoreError::InvalidArgument,
                      "The parent given for the new object \"" + narrowText(name) +
                          "\" of type \"" + Type::typeName + "\" is not an object of a model");
    return makeObject(
        ModelStore::createStoredObject(parentStored, getObjectTypeName(), name, Type::kind),
        ConstructOption::Created);
}

template <class Type>
OLVSmartPointer<IEOMObjectInterface>
CoreObjectManager<Type>::wrapObject(const OLVIService& stored) {
    // A wrapper that wrapDPO reports here is returned as it is, so no second one is built for the
    // same stored object.
    OLVSmartPointer<IEOMObjectInterface> existing;
    const OLVSmartPointer<IDynamicPersistentObjectInterface> found =
        wrapDPO(stored, existing, UnicodeString());
    if (!existing.isNull())
        return existing;
    return makeObject(found, ConstructOption::Wrapped);
}

template <class Type>
OLVSmartPointer<IEOMObjectInterface>
CoreObjectManager<Type>::openObject(const UnicodeString& name, const OLVIService& parent) {
    OLVSmartPointer<IEOMObjectInterface> existing;
    const OLVSmartPointer<IDynamicPersistentObjectInterface> found =
        quickwrapDPO(openDPO(name, parent, UnicodeString()), existing);
    if (!existing.isNull())
        return existing;
    return makeObject(found, ConstructOption::Opened);
}

template <class Type>
OLVSmartPointer<IEOMObjectInterface> CoreObjectManager<Type>::makeObject(
    const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option) {
    const auto self = narrowTo<IEOMObjectManagerInterface>(getServiceAccess()->getOLVIService());
    const auto object = narrowTo<IEOMObjectInterface>(
        CoreObjectTie<Type>::create(getServiceAccess()->getFactoryAccess(), self, stored, option));
    // Caching comes last, so an object whose constructor throws is never entered. A factory that
    // offers no proxy cache is accepted, and the object is then returned without being entered
    // here.
    if (getUseProxyCache()) {
        const auto cache = narrowTo<IEOMProxyCacheInterface>(getObjectFactory());
        if (!cache.isNull())
            cache->cacheObject(object);
    }
    return object;
}

// The member bodies above are visible only in this file and the header declares these
// instantiations extern, so both lines are needed for other sources to link.
template class CoreObjectManager<GeometryType>;
template class CoreObjectManager<MeshBodyType>;

} // namespace OLV::EOM::Core
