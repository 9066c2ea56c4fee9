// EOMDynamicObject: typed attributes, attribute-set flags, references and the packing of text
// lists; EOMExtendedCoreObject.
#include "olv/eom/EOMObject.h"

#include "ObjectSupport.h"
#include "olv/eom/StoreAccess.h"

#include <algorithm>

namespace OLV::EOM {

using PersistenceFW::CAEData::AttributeKind;
using PersistenceFW::CAEData::attributeKindName;
using PersistenceFW::CAEData::AttributeValue;
using PersistenceFW::CAEData::kindOf;
using PersistenceFW::CAEData::ObjectReference;
using namespace BaseInternal;
using namespace ObjectSupport;

namespace {

// The stored value of `name` as a T, or null when it was never written; another kind raises
// EOMException naming the attribute, the stored kind and the kind asked for.
template <class T>
const T* valueAs(const StoredObject& stored, const UnicodeString& name,
                 const AttributeValue& holder, AttributeKind asked) {
    // Tested before the kind, because an unwritten attribute matches no T and would otherwise be
    // reported as a mismatch.
    if (std::holds_alternative<std::monostate>(holder))
        return nullptr;
    // The pointer leads into `holder`, so it is valid only while the caller keeps that value alive
    // and unchanged.
    if (const T* value = std::get_if<T>(&holder))
        return value;
    // `asked` only feeds the message. What is accepted depends on T alone, so callers must pass
    // the kind that belongs to T.
    raiseKindMismatch(stored, name, kindOf(holder), attributeKindName(asked));
}

// The caller supplies `holder` because the returned pointer leads into it; a local value here
// would be gone on return.
template <class T>
const T* readAs(const StoredObject& stored, const UnicodeString& name, AttributeValue& holder,
                AttributeKind asked) {
    holder = stored->getAttributeValue(name);
    return valueAs<T>(stored, name, holder, asked);
}

template <class T>
T readScalar(const StoredObject& stored, const UnicodeString& name, AttributeKind asked) {
    const AttributeValue holder = stored->getAttributeValue(name);
    const T* value = valueAs<T>(stored, name, holder, asked);
    // Copies the value out before `holder` is destroyed. An unwritten attribute gives T{}, which
    // is 0 for the integers and an empty text for UnicodeString.
    return value ? *value : T{};
}

// Arrays go out as copies, so that a caller's change never reaches the stored values; the store
// already hands out a copy of its own, which goes out as it is.
template <class T>
ArrayPtr1<T> readArray(const StoredObject& stored, const UnicodeString& name, AttributeKind asked) {
    // Not const, unlike in readScalar, so that the array can be moved out below instead of being
    // copied again.
    AttributeValue holder = stored->getAttributeValue(name);
    if (!valueAs<ArrayPtr1<T>>(stored, name, holder, asked))
        return {};
    // This get cannot throw, since valueAs has just confirmed that the array alternative is held.
    return std::get<ArrayPtr1<T>>(std::move(holder));
}

// The store says with the write whether the object has downstream objects, so that a write
// without dependents costs one store call.
void write(EOMDynamicObject& object, const UnicodeString& name, AttributeValue value) {
    static const StoreAccess::AttributeKey downstream(ObjectData::Names::downstream);
    // Comes before any store call, so a refused write leaves the stored value as it was.
    checkWritable(object, name);
    const StoredObject& stored = object.getStoredObject();
    // The left operand performs the write and must stay first: with the operands swapped, an
    // object without dependency tracking would never store its value. Changes are propagated only
    // if the store reports dependents and this object tracks them.
    if (StoreAccess::setAttributeAndProbe(stored, name, std::move(value), downstream) &&
        object.isDependencyTracking())
        propagateChange(stored);
}

// The store appends in place, so that a list built one value at a time costs linear time.
template <class T>
void appendTo(EOMDynamicObject& object, const UnicodeString& name, T value, AttributeKind kind) {
    checkWritable(object, name);
    const StoredObject& stored = object.getStoredObject();
    // A false result is taken to mean that the attribute holds another kind. Its value is fetched
    // only then, to name that kind in the message, so a successful append never reads the array
    // back.
    if (!StoreAccess::appendToArray(stored, name, value))
        raiseKindMismatch(stored, name, kindOf(stored->getAttributeValue(name)),
                          attributeKindName(kind));
    // Unlike setAttributeAndProbe, the append reports nothing about dependents, so the work after
    // the change is left to afterWrite.
    afterWrite(object);
}

// The stored reference to `target` (a stored object of this object's model) or an empty one.
ObjectReference referenceTo(const StoredObject& self, const UnicodeString& name,
                            const GUIDDATA& target, std::uint64_t referenceIndex) {
    // A null GUID skips the lookup, since it stands for an empty reference. The given index is
    // kept even then: a null target with index 7 is stored as {null, 7}.
    if (!target.isNull() && findInModel(self, target).isNull())
        raise(NotInSameModel, "The attribute " + quoted(name) + " of " + describe(self) +
                                  " can only refer to an object of the same model");
    return {target, referenceIndex};
}

// Callers build `reference` with referenceTo in the argument list, so that check runs before this
// body. A foreign target on a read-only object is therefore reported as NotInSameModel, not as a
// refused write.
void writeReference(EOMDynamicObject& object, const UnicodeString& name,
                    const ObjectReference& reference, bool trackBacklink) {
    checkWritable(object, name);
    StoreAccess::setReference(object.getStoredObject(), name, reference, trackBacklink);
    afterWrite(object);
}

} // namespace

// The two flags are set only after the EOMObject constructor has finished, so nothing that
// constructor calls may depend on them.
EOMDynamicObject::EOMDynamicObject(OLVIServiceAccess* serviceAccess,
                                   const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                                   const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                                   ConstructOption option, bool dependencyTracking, bool readOnly)
    : EOMObject(serviceAccess, manager, stored, option), dependencyTracking_(dependencyTracking),
      readOnly_(readOnly) {}

EOMDynamicObject::~EOMDynamicObject() = default;

OLVSmartPointer<IPersistentObjectInterface> EOMDynamicObject::getCoreObject() {
    return OLVSmartPointer<IPersistentObjectInterface>(getStoredObject());
}

// The parameter's type selects the variant alternative and with it the stored kind: an int32_t is
// stored as Int32. Changing the type here would change the kind written to models.
void EOMDynamicObject::setInt32Attribute(const UnicodeString& name, std::int32_t value) {
    write(*this, name, value);
}
// Kinds are not converted, not even by widening or narrowing: a 5 written by setInt64Attribute has
// kind Int64, and reading it here raises a mismatch.
std::int32_t EOMDynamicObject::getInt32Attribute(const UnicodeString& name) {
    return readScalar<std::int32_t>(getStoredObject(), name, AttributeKind::Int32);
}

void EOMDynamicObject::setInt64Attribute(const UnicodeString& name, std::int64_t value) {
    write(*this, name, value);
}
std::int64_t EOMDynamicObject::getInt64Attribute(const UnicodeString& name) {
    return readScalar<std::int64_t>(getStoredObject(), name, AttributeKind::Int64);
}

void EOMDynamicObject::setUStringAttribute(const UnicodeString& name, const UnicodeString& value) {
    write(*this, name, UnicodeString(value));
}
UnicodeString EOMDynamicObject::getUStringAttribute(const UnicodeString& name) {
    return readScalar<UnicodeString>(getStoredObject(), name, AttributeKind::UString);
}

void EOMDynamicObject::setFloatValueAttribute(const UnicodeString& name, FloatValue value) {
    write(*this, name, value);
}
FloatValue EOMDynamicObject::getFloatValueAttribute(const UnicodeString& name) {
    return readScalar<FloatValue>(getStoredObject(), name, AttributeKind::FloatValue);
}

void EOMDynamicObject::setFloatValueFixedArrayAttribute(const UnicodeString& name,
                                                        const FloatValue* values,
                                                        std::int32_t count) {
    // A null pointer is accepted with a count of 0. That stores an empty array, which is still a
    // written attribute of kind FloatValueArray and not an unwritten one.
    if (count < 0 || (count > 0 && !values))
        raise(InvalidArgument, "The fixed array attribute " + quoted(name) + " was given " +
                                   (count < 0 ? "a negative count" : std::string("no values")));
    write(*this, name, std::vector<FloatValue>(values, values + count));
}

std::vector<FloatValue>
EOMDynamicObject::getFloatValueFixedArrayAttribute(const UnicodeString& name, std::int32_t count) {
    // Checked before the cast below, which would turn -1 into an enormous size.
    if (count < 0)
        raise(InvalidArgument, "The fixed array attribute " + quoted(name) +
                                   " cannot be read with a negative count");
    std::vector<FloatValue> values = readScalar<std::vector<FloatValue>>(
        getStoredObject(), name, AttributeKind::FloatValueArray);
    // The result has exactly `count` entries, whatever is stored. With a count of 3, a stored
    // array of 5 loses its last two, a stored array of 2 gains one default FloatValue, and an
    // unwritten attribute gives three defaults.
    values.resize(static_cast<std::size_t>(count));
    return values;
}

void EOMDynamicObject::setInt32DynamicArrayAttribute(const UnicodeString& name,
                                                     const ArrayPtr1<std::int32_t>& values) {
    write(*this, name, values);
}
ArrayPtr1<std::int32_t> EOMDynamicObject::getInt32DynamicArrayAttribute(const UnicodeString& name) {
    return readArray<std::int32_t>(getStoredObject(), name, AttributeKind::Int32Array);
}
void EOMDynamicObject::addInt32DynamicArrayAttribute(const UnicodeString& name,
                                                     std::int32_t value) {
    // The kind passed along only names what was expected in a mismatch message; the type of
    // `value` decides what is appended.
    appendTo(*this, name, value, AttributeKind::Int32Array);
}

void EOMDynamicObject::setUInt32DynamicArrayAttribute(const UnicodeString& name,
                                                      const ArrayPtr1<std::uint32_t>& values) {
    write(*this, name, values);
}
ArrayPtr1<std::uint32_t>
EOMDynamicObject::getUInt32DynamicArrayAttribute(const UnicodeString& name) {
    return readArray<std::uint32_t>(getStoredObject(), name, AttributeKind::UInt32Array);
}
void EOMDynamicObject::addUInt32DynamicArrayAttribute(const UnicodeString& name,
                                                      std::uint32_t value) {
    appendTo(*this, name, value, AttributeKind::UInt32Array);
}

void EOMDynamicObject::removeUInt32DynamicArrayAttribute(const UnicodeString& name,
                                                         std::int32_t position) {
    checkWritable(*this, name);
    // Held from the read to the write. Without it, a value appended by another thread in between
    // would be lost when the shrunk copy replaces the array.
    auto lock = StoreAccess::lockModelOf(getStoredObject());
    ArrayPtr1<std::uint32_t> values =
        readArray<std::uint32_t>(getStoredObject(), name, AttributeKind::UInt32Array);
    // An unwritten attribute reads as an empty array, so every position is refused for it. Passing
    // this check also means there is at least one entry, so `size() - 1` below cannot wrap around.
    if (position < 0 || static_cast<std::size_t>(position) >= values.size())
        raise(PositionOutOfRange, "The position " + std::to_string(position) +
                                      " is out of range for the attribute " + quoted(name) +
                                      " of " + describe(getStoredObject()) + ", which has " +
                                      std::to_string(values.size()) + " entries");
    // Copies the entries on both sides of the gap. With {10, 20, 30, 40} and position 1, the first
    // copy puts 10 in slot 0 and the second puts 30 and 40 from slot 1 on, giving {10, 30, 40}.
    ArrayPtr1<std::uint32_t> shrunk(values.size() - 1);
    std::copy(values.begin(), values.begin() + position, shrunk.data());
    std::copy(values.begin() + position + 1, values.end(), shrunk.data() + position);
    // Goes through write, so dependents are handled as for any other change. Removing the last
    // remaining entry leaves an empty array stored; the attribute itself is not removed.
    write(*this, name, std::move(shrunk));
}

void EOMDynamicObject::setReal64DynamicArrayAttribute(const UnicodeString& name,
                                                      const ArrayPtr1<double>& values) {
    write(*this, name, values);
}
ArrayPtr1<double> EOMDynamicObject::getReal64DynamicArrayAttribute(const UnicodeString& name) {
    return readArray<double>(getStoredObject(), name, AttributeKind::Real64Array);
}
void EOMDynamicObject::addReal64DynamicArrayAttribute(const UnicodeString& name, double value) {
    appendTo(*this, name, value, AttributeKind::Real64Array);
}

void EOMDynamicObject::setEOMInfAttribute(const UnicodeString& name,
                                          const OLVSmartPointer<IEOMObjectInterface>& target,
                                          bool trackBacklink, std::uint64_t referenceIndex) {
    // A null target becomes a null GUID, which empties the reference instead of raising an error.
    const GUIDDATA guid = target.isNull() ? GUIDDATA{} : storedOf(target)->guid();
    writeReference(*this, name, referenceTo(getStoredObject(), name, guid, referenceIndex),
                   trackBacklink);
}

OLVSmartPointer<IEOMObjectInterface>
EOMDynamicObject::getEOMInfAttribute(const UnicodeString& name) {
    AttributeValue holder;
    const ObjectReference* reference =
        readAs<ObjectReference>(getStoredObject(), name, holder, AttributeKind::Reference);
    // An attribute that was never written and one that was set to a null target look the same to
    // the caller: both give an empty pointer.
    if (!reference || reference->target.isNull())
        return {};
    // A reference whose target can no longer be found in the model also reads as empty, so callers
    // must check the result even after a successful set.
    StoredObject target = findInModel(getStoredObject(), reference->target);
    return target.isNull() ? OLVSmartPointer<IEOMObjectInterface>() : wrap(getManager(), target);
}

void EOMDynamicObject::setPFWInfAttribute(const UnicodeString& name,
                                          const OLVSmartPointer<IPersistentObjectInterface>& target,
                                          bool trackBacklink, std::uint64_t referenceIndex) {
    // Starts as the null GUID and stays so for a null target, which then empties the reference.
    GUIDDATA guid;
    if (!target.isNull())
        if (OLVResult_24_8 r = target->getObjectGUID(guid); r.failed())
            throwFromResult(r);
    writeReference(*this, name, referenceTo(getStoredObject(), name, guid, referenceIndex),
                   trackBacklink);
}

std::int32_t EOMDynamicObject::appendUStringAttribute(const UnicodeString& name,
                                                      const UnicodeString& text) {
    checkWritable(*this, name);
    // A negative result is the store's sign that the attribute holds another kind. Any other
    // number is handed to the caller unchanged.
    const std::int32_t before = StoreAccess::appendToText(getStoredObject(), name, text);
    if (before < 0)
        raiseKindMismatch(getStoredObject(), name,
                          kindOf(getStoredObject()->getAttributeValue(name)),
                          attributeKindName(AttributeKind::UString));
    afterWrite(*this);
    return before;
}

// The flags are part of the object's data: a read-only object refuses them too. The message is
// made only for a refusal.
void EOMDynamicObject::setAttributeSetFlag(std::uint8_t flag) {
    if (isReadOnly())
        refuseIfReadOnly(*this, "the set flag " + std::to_string(flag));
    // Goes straight to the store, without the afterWrite or propagateChange that attribute writes
    // use, so setting a flag does not start a propagation from here.
    getStoredObject()->setAttributeFlag(flag, true);
}

void EOMDynamicObject::clearAttributeSetFlag(std::uint8_t flag) {
    if (isReadOnly())
        refuseIfReadOnly(*this, "the set flag " + std::to_string(flag));
    getStoredObject()->setAttributeFlag(flag, false);
}

// Reading is allowed on read-only objects too, so there is no check as in the two methods above.
bool EOMDynamicObject::checkAttributeSetFlag(std::uint8_t flag) {
    return getStoredObject()->checkAttributeFlag(flag);
}

// Joins the texts without separators, so only the offsets and lengths tell them apart; both count
// UTF-16 units. {"ab", "", "cde"} packs to "abcde" with offsets {0, 2, 2} and lengths {2, 0, 3},
// which UStringAttributes2Seq turns back into the same three texts.
void EOMDynamicObject::seq2UStringAttributes(const OLVSequence<UnicodeString>& texts,
                                             UnicodeString& packed,
                                             ArrayPtr1<std::int32_t>& offsets,
                                             ArrayPtr1<std::int32_t>& lengths) {
    UnicodeString joined;
    ArrayPtr1<std::int32_t> starts(texts.size());
    ArrayPtr1<std::int32_t> sizes(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        starts[i] = joined.length();
        sizes[i] = texts[i].length();
        joined += texts[i];
    }
    // The outputs are assigned only once everything is built, so an exception while joining leaves
    // all three as they were.
    packed = joined;
    offsets = starts;
    lengths = sizes;
}

// Reads only the positions that both arrays have, and clips each range to the string: a start
// before 0 begins at 0, a start past the end and a negative length give an empty text.
void EOMDynamicObject::UStringAttributes2Seq(const UnicodeString& packed,
                                             const ArrayPtr1<std::int32_t>& offsets,
                                             const ArrayPtr1<std::int32_t>& lengths,
                                             OLVSequence<UnicodeString>& texts) {
    // 64-bit, so that adding a start and a length near the 32-bit maximum cannot overflow before
    // the sum is clipped.
    const std::int64_t total = packed.length();
    const std::size_t n = std::min(offsets.size(), lengths.size());
    OLVSequence<UnicodeString> unpacked;
    unpacked.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Bringing the start into 0 to total first also keeps the next clamp valid, which needs
        // its lower bound `start` to be no greater than `total`.
        const std::int64_t start = std::clamp<std::int64_t>(offsets[i], 0, total);
        // The length counts from the clipped start. For a packed text of 5 units, offset 3 with
        // length 10 gives units 3 to 5, and offset -2 with length 4 gives units 0 to 4, not 0 to
        // 2.
        const std::int64_t end =
            std::clamp<std::int64_t>(start + std::max<std::int64_t>(lengths[i], 0), start, total);
        // Both casts fit, because start and end lie within the string's own 32-bit length.
        unpacked.push_back(UnicodeString(packed, static_cast<std::int32_t>(start),
                                         static_cast<std::int32_t>(end - start)));
    }
    texts = unpacked;
}

// ---------------------------------------------------------------------------------------------

EOMExtendedCoreObject::EOMExtendedCoreObject(
    OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
    const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option,
    bool ownsCoreObject)
    : EOMDynamicObject(serviceAccess, manager, stored, option, true, false),
      ownsCoreObject_(ownsCoreObject) {
    // Registers the raw address of the stored object, and only when this wrapper does not own it.
    // The destructor tests the same flag, so the flag must not change in between, or the two calls
    // no longer pair up.
    if (!ownsCoreObject_)
        registerUnownedCore(stored.get());
}

EOMExtendedCoreObject::~EOMExtendedCoreObject() {
    // Runs while the base class still holds the stored object, since base destructors come after
    // this body. The address must be the one registered by the constructor, so the wrapper has to
    // keep the same stored object throughout its life.
    if (!ownsCoreObject_)
        unregisterUnownedCore(getStoredObject().get());
}

// True whether or not this wrapper owns the core object; ownership only affects the registration
// above.
bool EOMExtendedCoreObject::isCoreObject() {
    return true;
}

// The stored object is the core object itself (a generic container, say).
OLVSmartPointer<IPersistentObjectInterface> EOMExtendedCoreObject::getCoreObject() {
    return OLVSmartPointer<IPersistentObjectInterface>(getStoredObject());
}

} // namespace OLV::EOM
