// StoreAccess: the model store's operations that the object model's base classes need beyond
// the stored-object interfaces (IDynamicPersistentObjectInterface and the container, geometry
// and mesh interfaces).
//
// Every function takes stored objects of this store (as made by ModelStore or StoreAccess) and
// raises EOMException naming the object and the cause: for an empty handle, an object no longer
// in its model, a taken name.
//
//   using namespace OLV::EOM;
//   StoreAccess::NewObject request{u"Simulation.Table", u"T1", StoredObjectKind::Dynamic, 0, {}};
//   auto table = StoreAccess::createObject(model->getRootObject(), request);
//   StoreAccess::setReference(table, u"Axis", {axis->guid(), 1}, true);
//   for (const auto& r : StoreAccess::referrersOf(axis, true)) ...    // the table, "Axis"
//
// Bookkeeping of the object model (tags, extension data, trash-bin flag, display attributes,
// timestamps, dependency edges, states, change entries) lives in ordinary attributes whose names
// begin with reservedAttributePrefix; the store keeps, saves and lists them like any other.
// Model-wide bookkeeping lives in such attributes of the model's root object.
#pragma once

#include "olv/eom/ObjectInterfaces.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace OLV::EOM::StoreAccess {

using PersistenceFW::CAEData::ObjectReference;
using PersistenceFW::CAEData::StoredObjectKind;
using StoredObject = OLVSmartPointer<IDynamicPersistentObjectInterface>;

// The codes of the EOMExceptions and failing results the store gives.
enum ErrorCode : std::int32_t {
    NotInModel = 0x4f4c5301,      // the object was deleted or its model closed
    NameTaken = 0x4f4c5302,       // another object of the type has the name under the parent
    InvalidArgument = 0x4f4c5303, // an empty handle, a foreign object, a cycle, a wrong kind
    NotHeld = 0x4f4c5304,         // a container asked to remove an object it does not hold
    FileError = 0x4f4c5305,       // a model file could not be created, opened or saved
    InjectedFault = 0x4f4c5306,   // fault injection (test builds only)
};

// Attribute names beginning with this text are bookkeeping, not data of an object type. The
// store itself uses "$pfw." (a geometry's meshes, a mesh's owner and node ids); the object model
// takes "$eom." for its own.
inline constexpr char16_t reservedAttributePrefix[] = u"$";
OLV_API bool isReservedAttributeName(const UnicodeString& name);

struct NewObject {
    UnicodeString typeName;
    UnicodeString name; // may be empty; a non-empty name is unique per parent and type
    StoredObjectKind kind = StoredObjectKind::Dynamic;
    std::int32_t typeGroup = 0; // an EOMObjectTypeGroups value, kept with the object
    UnicodeString variant;      // kept with the object
};

// A new stored object under `parent` (a stored object of an open model). A taken name raises
// EOMException (code NameTaken) whose text names it.
OLV_API StoredObject createObject(const StoredObject& parent, const NewObject& request);
OLV_API std::int32_t typeGroup(const StoredObject& object);
OLV_API UnicodeString variant(const StoredObject& object);
// The object's number in its model: unique, stable across save and open, growing with creation.
OLV_API std::uint64_t internalId(const StoredObject& object);

// The child of `parent` with this type and name, or empty.
OLV_API StoredObject findChild(const StoredObject& parent, const UnicodeString& typeName,
                               const UnicodeString& name);

// Writes a Reference attribute. With `trackBacklink` the reference is listed by referrersOf with
// backlinkedOnly true; IDynamicPersistentObjectInterface::setAttributeValue always tracks.
OLV_API void setReference(const StoredObject& object, const UnicodeString& name,
                          const ObjectReference& reference, bool trackBacklink);

// An attribute name with its lookup hash worked out once, for a name asked about on every write.
class OLV_API AttributeKey {
public:
    explicit AttributeKey(const UnicodeString& name);
    const UnicodeString& name() const noexcept { return name_; }
    std::uint32_t hash() const noexcept { return hash_; }

private:
    UnicodeString name_;
    std::uint32_t hash_;
};

// Writes the attribute as IDynamicPersistentObjectInterface::setAttributeValue does and tells
// whether the object has the attribute `probe` too, in one step under the model's lock: writers
// that react to another attribute's presence need no second call.
OLV_API bool setAttributeAndProbe(const StoredObject& object, const UnicodeString& name,
                                  PersistenceFW::CAEData::AttributeValue&& value,
                                  const AttributeKey& probe);

// Append one value to an Int32, UInt32 or Real64 array attribute in place, in amortised
// constant time; a never-written attribute becomes an array of that value. False, and nothing
// changed, when the attribute holds another kind.
OLV_API bool appendToArray(const StoredObject& object, const UnicodeString& name,
                           std::int32_t value);
OLV_API bool appendToArray(const StoredObject& object, const UnicodeString& name,
                           std::uint32_t value);
OLV_API bool appendToArray(const StoredObject& object, const UnicodeString& name, double value);
// Appends to a UString attribute in place, in amortised constant time; a never-written
// attribute becomes the text. Gives the text's length before the append, or -1 (nothing
// changed) when the attribute holds another kind.
OLV_API std::int32_t appendToText(const StoredObject& object, const UnicodeString& name,
                                  const UnicodeString& text);

struct Referrer {
    StoredObject object; // the object holding the reference
    UnicodeString attributeName;
    ObjectReference reference; // its target is the GUID asked for
    bool backlink = false;     // written with trackBacklink
};

// The Reference attributes of the target's model that point to `target`: by the referrer's
// creation order, then attribute name. With `backlinkedOnly`, only the tracked ones.
OLV_API std::vector<Referrer> referrersOf(const StoredObject& target, bool backlinkedOnly);

// Holds the lock of the object's model, for a sequence of store calls that must see no change
// by another thread in between (finding a free name, then creating). The lock is recursive.
// Call nothing while holding it that may wait for another thread that uses the same model.
OLV_API std::unique_lock<std::recursive_mutex> lockModelOf(const StoredObject& object);

} // namespace OLV::EOM::StoreAccess
