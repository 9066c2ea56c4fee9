// The base classes of object-model objects: EOMObject, EOMDynamicObject and
// EOMExtendedCoreObject.
//
// An object type derives from EOMDynamicObject (or EOMExtendedCoreObject when its stored object
// is a core object such as a generic container) and keeps all its data in named attributes of
// its stored object:
//
//   class Table : public OLV::EOM::EOMDynamicObject {
//   public:
//       Table(OLVIServiceAccess* sa, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
//             const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option)
//           : EOMDynamicObject(sa, manager, stored, option, true, false) {}
//       void setUnits(FloatValue u) { setFloatValueAttribute("Units", u); setAttributeSetFlag(0); }
//   };
//
// The common object operations (CommonOperations.def) are members of EOMObject; the object's
// tie forwards its interface to them.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/eom/Types.h"
#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/ServiceAccess.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace OLV::EOM {

class OLV_API EOMObject {
public:
    // Raises EOMException when `stored` is empty: an object-model object always has a stored
    // object.
    EOMObject(OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
              const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option);
    EOMObject(const EOMObject&) = delete;
    EOMObject& operator=(const EOMObject&) = delete;
    virtual ~EOMObject();

    // Asked first by the object's tie. Answers the interfaces that the manager's extension
    // factories add; OLV_INTERFACE_NOT_FOUND otherwise.
    std::int32_t getInterface(const OLVUUID& id, void** out);
    // The service that offers an aggregated interface: the extension factory registered for the
    // identifier's name, asked with the context. Fails with a result naming the identifier when
    // there is none.
    OLVResult_24_8 getAggregatedInterface(const OLVUUID& id, const std::string& context, OLVIService& service,
                                          AggregationType& type, OLVUUIDSequence& identifiers);
    // Writes the failure to the kernel log.
    void reportAggregationError(const OLVResult_24_8& result);

#define EOM_STRING_PARAM const std::string&
#define EOM_KIND_V virtual
#define EOM_KIND_P
#define EOM_KIND_T
#define EOM_OP(position, kind, result, name, params, args) EOM_KIND_##kind result name params;
#include "olv/eom/CommonOperations.def"
#undef EOM_OP
#undef EOM_KIND_T
#undef EOM_KIND_P
#undef EOM_KIND_V
#undef EOM_STRING_PARAM

    OLVIServiceAccess* getServiceAccess() const noexcept { return serviceAccess_; }
    const OLVSmartPointer<IDynamicPersistentObjectInterface>& getStoredObject() const noexcept { return stored_; }
    ConstructOption getConstructOption() const noexcept { return option_; }
    // This object's own object interface (through its service access), with a reference.
    OLVSmartPointer<IEOMObjectInterface> getSelf() const;

private:
    OLVIServiceAccess* serviceAccess_;
    OLVSmartPointer<IEOMObjectManagerInterface> manager_;
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored_;
    ConstructOption option_;
    // Per live object, not stored: the debug level, and the cache data (the type id) that
    // updateCacheData fills and clearCacheData empties; 0 is an empty cache.
    std::atomic<std::int64_t> debug_{0};
    std::atomic<std::uint64_t> cachedTypeId_{0};
};

class OLV_API EOMDynamicObject : public EOMObject {
public:
    // `dependencyTracking`: the object takes part in the dependency graph (a change makes its
    // downstream objects stale). `readOnly`: every attribute write raises EOMException.
    EOMDynamicObject(OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                     const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option,
                     bool dependencyTracking, bool readOnly);
    ~EOMDynamicObject() override;

    // The stored object itself: a dynamic object is its own core.
    OLVSmartPointer<IPersistentObjectInterface> getCoreObject();

    // Attributes by name. A set stores a copy of the values; a never-written attribute reads as
    // the empty value; reading an attribute stored under another kind raises EOMException.
    void setInt32Attribute(const UnicodeString& name, std::int32_t value);
    std::int32_t getInt32Attribute(const UnicodeString& name);
    void setInt64Attribute(const UnicodeString& name, std::int64_t value);
    std::int64_t getInt64Attribute(const UnicodeString& name);
    void setUStringAttribute(const UnicodeString& name, const UnicodeString& value);
    UnicodeString getUStringAttribute(const UnicodeString& name);
    void setFloatValueAttribute(const UnicodeString& name, FloatValue value);
    FloatValue getFloatValueAttribute(const UnicodeString& name);
    // Exactly `count` values are stored and read (missing ones read as the empty value).
    void setFloatValueFixedArrayAttribute(const UnicodeString& name, const FloatValue* values, std::int32_t count);
    std::vector<FloatValue> getFloatValueFixedArrayAttribute(const UnicodeString& name, std::int32_t count);

    void setInt32DynamicArrayAttribute(const UnicodeString& name, const ArrayPtr1<std::int32_t>& values);
    ArrayPtr1<std::int32_t> getInt32DynamicArrayAttribute(const UnicodeString& name);
    void addInt32DynamicArrayAttribute(const UnicodeString& name, std::int32_t value);
    void setUInt32DynamicArrayAttribute(const UnicodeString& name, const ArrayPtr1<std::uint32_t>& values);
    ArrayPtr1<std::uint32_t> getUInt32DynamicArrayAttribute(const UnicodeString& name);
    void addUInt32DynamicArrayAttribute(const UnicodeString& name, std::uint32_t value);
    // Deletes the entry at `position`; a position out of range raises EOMException.
    void removeUInt32DynamicArrayAttribute(const UnicodeString& name, std::int32_t position);
    void setReal64DynamicArrayAttribute(const UnicodeString& name, const ArrayPtr1<double>& values);
    ArrayPtr1<double> getReal64DynamicArrayAttribute(const UnicodeString& name);
    void addReal64DynamicArrayAttribute(const UnicodeString& name, double value);

    // References to other objects, numbered by `referenceIndex`. With `trackBacklink` true the
    // target learns of the reference (getReferencesToMe), and deleting the target later calls
    // this object's updateReference with the set flag false; false writes the reference only.
    void setEOMInfAttribute(const UnicodeString& name, const OLVSmartPointer<IEOMObjectInterface>& target,
                            bool trackBacklink, std::uint64_t referenceIndex);
    // The object-model object of the stored reference (its live wrapper, or one made by the
    // manager of its type), or empty.
    OLVSmartPointer<IEOMObjectInterface> getEOMInfAttribute(const UnicodeString& name);
    void setPFWInfAttribute(const UnicodeString& name, const OLVSmartPointer<IPersistentObjectInterface>& target,
                            bool trackBacklink, std::uint64_t referenceIndex);

    // Attribute-set flags, one per flag number.
    void setAttributeSetFlag(std::uint8_t flag);
    void clearAttributeSetFlag(std::uint8_t flag);
    bool checkAttributeSetFlag(std::uint8_t flag);

    // Appends `text` to a UString attribute in place, in amortised constant time (a never-written
    // attribute becomes the text), and gives the attribute's length before the append.
    std::int32_t appendUStringAttribute(const UnicodeString& name, const UnicodeString& text);

    // A text list as its concatenation with start offsets and lengths in UTF-16 code units,
    // and back. Exact inverses; the unpacker clips every range to the string and reads only
    // positions that all three inputs have.
    static void seq2UStringAttributes(const OLVSequence<UnicodeString>& texts, UnicodeString& packed,
                                      ArrayPtr1<std::int32_t>& offsets, ArrayPtr1<std::int32_t>& lengths);
    static void UStringAttributes2Seq(const UnicodeString& packed, const ArrayPtr1<std::int32_t>& offsets,
                                      const ArrayPtr1<std::int32_t>& lengths, OLVSequence<UnicodeString>& texts);

    bool isDependencyTracking() const noexcept { return dependencyTracking_; }
    bool isReadOnly() const noexcept { return readOnly_; }

private:
    bool dependencyTracking_;
    bool readOnly_;
};

class OLV_API EOMExtendedCoreObject : public EOMDynamicObject {
public:
    // `ownsCoreObject`: deleting this object deletes its core object too (otherwise the core
    // object stays in the model).
    EOMExtendedCoreObject(OLVIServiceAccess* serviceAccess, const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                          const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored, ConstructOption option,
                          bool ownsCoreObject);
    ~EOMExtendedCoreObject() override;

    bool isCoreObject();
    OLVSmartPointer<IPersistentObjectInterface> getCoreObject();

    bool ownsCoreObject() const noexcept { return ownsCoreObject_; }

private:
    bool ownsCoreObject_;
};

} // namespace OLV::EOM
