// What the object base classes share beyond their own members: finding the object-model
// object of a stored object, the stored object behind an object, the dependency bookkeeping
// that every attribute write takes part in, and the change entries.
#pragma once

#include "BaseInternal.h"
#include "ObjectData.h"
#include "olv/eom/EOMObject.h"

#include <string>

namespace OLV::EOM::ObjectSupport {

using StoreAccess::StoredObject;

// The stored object's name for messages (its GUID's text when it has no name).
std::string describe(const StoredObject& stored);

// The stored object behind an object-model object; empty for an empty object. An object without
// a stored object of this store raises EOMException.
StoredObject storedOf(const OLVSmartPointer<IEOMObjectInterface>& object);

// The object-model object of a stored object: its live wrapper, or the one the object factory
// of `manager` makes through the manager registered for its type.
OLVSmartPointer<IEOMObjectInterface>
wrap(const OLVSmartPointer<IEOMObjectManagerInterface>& manager, const StoredObject& stored);

// The stored object of `guid` in the model of `near`, or empty.
StoredObject findInModel(const StoredObject& near, const GUIDDATA& guid);

// A write of an attribute of the object: refused for a read-only object and for the reserved
// names of the bookkeeping.
void checkWritable(const EOMObject& object, const UnicodeString& attribute);
void checkWritable(const EOMDynamicObject& object, const UnicodeString& attribute);
// The same for another part of the object's data (`what`: "the set flag 3", say).
void refuseIfReadOnly(const EOMObject& object, const std::string& what);
// After a write of the object's data: the objects downstream of a dependency-tracking object
// become stale.
void afterWrite(const EOMObject& object);
void afterWrite(const EOMDynamicObject& object);
[[noreturn]] void raiseKindMismatch(const StoredObject& stored, const UnicodeString& name,
                                    PersistenceFW::CAEData::AttributeKind storedKind,
                                    const char* asked);

// A change of the object's data: the objects downstream of it become stale.
void propagateChange(const StoredObject& stored);

// Removes the object from the dependency graph (both directions); the objects that depended on
// it become broken when `breakDependents`, stale otherwise.
void detachFromGraph(const StoredObject& stored, bool breakDependents);

// Extended core objects that do not own their core object: deleting them leaves the stored
// object in the model. Kept while the wrapper lives, by its stored object (which the wrapper
// holds, so the key stays valid).
void registerUnownedCore(const IDynamicPersistentObjectInterface* stored);
void unregisterUnownedCore(const IDynamicPersistentObjectInterface* stored);
bool isUnownedCore(const IDynamicPersistentObjectInterface* stored);

// The container interface of a stored generic container: its own, or a view that answers
// getContainerName and hands every other interface on to the stored container.
OLVSmartPointer<IContainerInterface> containerInterfaceOf(const StoredObject& container);

// A change entry of IEOMChangeEntryInterface: a small service object holding its three values.
OLVSmartPointer<IEOMChangeEntryInterface>
makeChangeEntry(std::uint64_t revision, const GUIDDATA& object, const UnicodeString& description);

} // namespace OLV::EOM::ObjectSupport
