#include "olv/eom/EOMObjectManager.h"

#include "BaseInternal.h"
#include "ObjectSupport.h"
#include "olv/eom/ModelStore.h"
#include "olv/eom/StoreAccess.h"

#include <utility>

namespace OLV::EOM {

using PersistenceFW::CAEData::IGenericContainerInterface;
using PersistenceFW::CAEData::StoredObjectKind;
using namespace BaseInternal;

namespace {

// The container type for which createDPO puts a new object in its parent's generic container.
const UnicodeString genericContainerType = OLV_USTR_ALIAS(u"Simulation.GenericContainer");

OLVSmartPointer<IDynamicPersistentObjectInterface> resolveParent(const OLVIService& parent,
                                                                 const UnicodeString& name) {
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored =
        ModelStore::resolveStoredObject(parent);
    if (stored.isNull())
        raise(InvalidArgument, "The parent given for the object " + quoted(name) +
                                   " is not an object, a stored object or a model");
    return stored;
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
createStored(const UnicodeString& typeName, const UnicodeString& name, const OLVIService& parent,
             EOMObjectTypeGroups group, bool placeInContainer, const UnicodeString& containerType,
             const UnicodeString& variant, StoredObjectKind kind) {
    OLVSmartPointer<IDynamicPersistentObjectInterface> parentStored = resolveParent(parent, name);
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
    {
        auto lock = StoreAccess::lockModelOf(parentStored);
        if (!StoreAccess::findChild(parentStored, typeName, name).isNull())
            raise(NameTaken, "An object of type " + quoted(typeName) + " named " + quoted(name) +
                                 " already exists under " + ObjectSupport::describe(parentStored));
        stored = StoreAccess::createObject(parentStored, {typeName, name, kind, group, variant});
    }
    if (placeInContainer && containerType == genericContainerType) {
        OLVSmartPointer<IGenericContainerInterface> container;
        narrow(container, parentStored, false);
        if (!container.isNull())
            if (OLVResult_24_8 r = container->addObject(stored); r.failed())
                throwFromResult(r);
    }
    return stored;
}

} // namespace

EOMObjectManager::EOMObjectManager(OLVIServiceAccess* serviceAccess,
                                   const OLVSmartPointer<IEOMObjectFactoryInterface>& objectFactory)
    : serviceAccess_(serviceAccess), objectFactory_(objectFactory) {}

EOMObjectManager::~EOMObjectManager() {
    for (std::size_t i = 0; i < extensionFactories_.size(); ++i)
        extensionFactoryRemoved();
}

void EOMObjectManager::registerExtensionFactory(const UnicodeString& interfaceName,
                                                const OLVIService& factory) {
    if (factory.isNull())
        raise(InvalidArgument, "An empty extension factory cannot serve " + quoted(interfaceName));
    std::lock_guard lock(mutex_);
    auto [entry, added] = extensionFactories_.insert_or_assign(interfaceName, factory);
    (void)entry;
    if (added)
        extensionFactoryAdded();
}

void EOMObjectManager::removeExtensionFactory(const UnicodeString& interfaceName) {
    std::lock_guard lock(mutex_);
    if (extensionFactories_.erase(interfaceName) != 0)
        extensionFactoryRemoved();
}

OLVIService EOMObjectManager::getExtensionFactory(const UnicodeString& interfaceName) {
    std::lock_guard lock(mutex_);
    auto found = extensionFactories_.find(interfaceName);
    return found == extensionFactories_.end() ? OLVIService() : found->second;
}

OLVSmartPointer<IEOMObjectFactoryInterface> EOMObjectManager::getObjectFactory() {
    return objectFactory_;
}

void EOMObjectManager::setDebug(std::int64_t level) {
    std::lock_guard lock(mutex_);
    debug_ = level;
}

std::int64_t EOMObjectManager::getDebug(std::int64_t mask) {
    std::lock_guard lock(mutex_);
    return debug_ & mask;
}

bool EOMObjectManager::getUseProxyCache() {
    return true;
}

OLVIService EOMObjectManager::getModelCache() {
    std::lock_guard lock(mutex_);
    return modelCache_;
}

void EOMObjectManager::setModelCache(const OLVIService& cache) {
    std::lock_guard lock(mutex_);
    modelCache_ = cache;
}

// The group and the variant text mean nothing to the base classes; they are kept with the
// stored object (StoreAccess::typeGroup and StoreAccess::variant) for the types to read back.
// Placing in a container means: `placeInContainer` true with the container type
// "Simulation.GenericContainer" puts the new object in its parent's generic container when the
// parent is one (a profile container, say); for any other parent, or any other container type, the
// object is only a child of its parent.
OLVSmartPointer<IDynamicPersistentObjectInterface>
EOMObjectManager::createDPO(const UnicodeString& name, const OLVIService& parent,
                            EOMObjectTypeGroups group, bool placeInContainer,
                            const UnicodeString& containerType, const UnicodeString& variant) {
    return createStored(getObjectTypeName(), name, parent, group, placeInContainer, containerType,
                        variant, StoredObjectKind::Dynamic);
}

OLVSmartPointer<IDynamicPersistentObjectInterface> EOMObjectManager::createExtendedCore(
    const UnicodeString& name, const OLVIService& parent, EOMObjectTypeGroups group,
    bool placeInContainer, const UnicodeString& containerType, const UnicodeString& variant) {
    return createStored(getObjectTypeName(), name, parent, group, placeInContainer, containerType,
                        variant, StoredObjectKind::GenericContainer);
}

// Only an object of this manager's own type is found: an object of another type with the name
// would otherwise be opened as one of this type and its data misread (a table opened through
// the profile manager, say). The variant text plays no part in the search.
OLVSmartPointer<IDynamicPersistentObjectInterface>
EOMObjectManager::openDPO(const UnicodeString& name, const OLVIService& parent,
                          const UnicodeString& variant) {
    (void)variant;
    const UnicodeString typeName = getObjectTypeName();
    OLVSmartPointer<IDynamicPersistentObjectInterface> parentStored = resolveParent(parent, name);
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored =
        StoreAccess::findChild(parentStored, typeName, name);
    if (stored.isNull())
        raise(NotFound, "No object of type " + quoted(typeName) + " named " + quoted(name) +
                            " exists under " + ObjectSupport::describe(parentStored));
    return stored;
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
EOMObjectManager::quickwrapDPO(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                               OLVSmartPointer<IEOMObjectInterface>& existing) {
    if (stored.isNull())
        raise(InvalidArgument, "The manager of " + quoted(getObjectTypeName()) +
                                   " cannot wrap an empty stored object");
    existing = stored->liveWrapper();
    return stored;
}

// The same guard as openDPO's: a stored object of another type is refused, naming both types.
OLVSmartPointer<IDynamicPersistentObjectInterface>
EOMObjectManager::wrapDPO(const OLVIService& service,
                          OLVSmartPointer<IEOMObjectInterface>& existing,
                          const UnicodeString& variant) {
    (void)variant;
    const UnicodeString typeName = getObjectTypeName();
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored =
        ModelStore::resolveStoredObject(service);
    if (stored.isNull())
        raise(InvalidArgument, "The manager of " + quoted(typeName) +
                                   " was given nothing to wrap: not a stored object");
    const UnicodeString storedType = stored->typeName();
    if (storedType != typeName)
        raise(TypeMismatch, "The stored object " + quoted(stored->name()) + " is of type " +
                                quoted(storedType) + ", not of type " + quoted(typeName) +
                                " of this manager");
    return quickwrapDPO(stored, existing);
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
EOMObjectManager::wrapExtendedCore(const OLVIService& service,
                                   OLVSmartPointer<IEOMObjectInterface>& existing,
                                   const UnicodeString& variant) {
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored = wrapDPO(service, existing, variant);
    if (stored->storedKind() != StoredObjectKind::GenericContainer)
        raise(TypeMismatch, "The stored object " + quoted(stored->name()) + " of type " +
                                quoted(getObjectTypeName()) + " is not a generic container");
    return stored;
}

} // namespace OLV::EOM
