/*
 * Lists and removes the objects of a generic container that the wrapper reaches through its core
 * object. Each public operation first narrows that core object to the container interface, then
 * queries it or removes from it; failed results and missing pieces end as exceptions. Going out,
 * stored objects are wrapped as profiles by the manager's object factory; going in, a profile is
 * traced back to its stored object before removal. No listing is kept between calls, so each call
 * asks the container again.
 */
#include "Profile1DContainer.h"

#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {

using PersistenceFW::CAEData::DynamicPersistentObjectSequence;
using PersistenceFW::CAEData::IGenericContainerInterface;

namespace {

constexpr const char16_t* noGenericContainer =
    u"The Profile1DContainer object has no generic container.";
constexpr const char16_t* noObjectFactory =
    u"The Profile1DContainer object has no manager with an object factory to wrap its profiles.";
constexpr const char16_t* emptyProfile = u"The removeProfile method was given an empty profile.";
constexpr const char16_t* profileWithoutStoredObject =
    u"The profile given to the removeProfile method has no stored object.";

// Only the message is filled in; the four other texts stay empty. Because this never returns, code
// after a null test that calls it can use the pointer directly.
[[noreturn]] void refuse(const char16_t* message) {
    throwUserError(OLV_USTR_ALIAS(message), UnicodeString(), UnicodeString(), UnicodeString(),
                   UnicodeString());
}

// Narrowed anew on each call and tested here, so callers can dereference the result without a test
// of their own.
OLVSmartPointer<IGenericContainerInterface> genericContainer(Profile1DContainer& container) {
    auto handle = narrowTo<IGenericContainerInterface>(container.getCoreObject());
    if (handle.isNull())
        refuse(noGenericContainer);
    return handle;
}

// Every contained object: an all-empty query selects them all.
DynamicPersistentObjectSequence
listContents(const OLVSmartPointer<IGenericContainerInterface>& container) {
    DynamicPersistentObjectSequence contents;
    if (const OLVResult_24_8 result = container->findObjects(ContainerQuery{}, contents);
        result.failed())
        throwFromResult(result);
    return contents;
}

OLVSmartPointer<IEOMObjectFactoryInterface> objectFactory(Profile1DContainer& container) {
    const OLVSmartPointer<IEOMObjectManagerInterface> manager = container.getManager();
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    // A null manager leaves the factory null, so a missing manager and a manager without a factory
    // end in the same refusal below.
    if (!manager.isNull())
        factory = manager->getObjectFactory();
    if (factory.isNull())
        refuse(noObjectFactory);
    return factory;
}

void removeFrom(const OLVSmartPointer<IGenericContainerInterface>& container,
                const OLVSmartPointer<IDynamicPersistentObjectInterface>& object) {
    if (const OLVResult_24_8 result = container->removeObject(object); result.failed())
        throwFromResult(result);
}

} // namespace

Profile1DContainer::Profile1DContainer(
    OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
    const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option)
    : EOMExtendedCoreObject(serviceAccess, manager, stored, option, true) {}

Profile1DContainer::~Profile1DContainer() = default;

// The list is built apart and handed out only when every object has become a profile.
Profile1DSequence Profile1DContainer::getProfiles() {
    const DynamicPersistentObjectSequence contents = listContents(genericContainer(*this));
    Profile1DSequence profiles;
    // The factory is asked for inside the loop, so an empty container gives an empty list even
    // when there is no factory, while a single stored object is enough to raise the refusal.
    for (const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored : contents)
        profiles.push_back(
            narrowTo<IEOMProfile1DInterface>(objectFactory(*this)->wrapStoredObject(stored)));
    return profiles;
}

void Profile1DContainer::removeProfile(const OLVSmartPointer<IEOMProfile1DInterface>& profile) {
    // Taken before the profile is looked at, so a missing container is reported ahead of an empty
    // profile.
    const OLVSmartPointer<IGenericContainerInterface> container = genericContainer(*this);
    const auto object = narrowTo<IEOMDynamicObjectInterface>(profile);
    if (object.isNull())
        refuse(emptyProfile);
    // The container deals in stored objects, not in their wrappers, so the removal needs the
    // object behind the profile.
    const auto stored = narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
    if (stored.isNull())
        refuse(profileWithoutStoredObject);
    removeFrom(container, stored);
}

// The objects listed once are taken out whatever their type; a failure stops the loop and
// leaves the earlier removals done.
void Profile1DContainer::removeAllProfiles() {
    const OLVSmartPointer<IGenericContainerInterface> container = genericContainer(*this);
    // Listed in full before the first removal, so the loop walks its own sequence while the
    // container shrinks. With three objects and a failure on the second, the first is gone and the
    // third is not tried.
    const DynamicPersistentObjectSequence contents = listContents(container);
    for (const OLVSmartPointer<IDynamicPersistentObjectInterface>& object : contents)
        removeFrom(container, object);
}

} // namespace OLV::EOM
