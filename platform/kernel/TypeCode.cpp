#include "olv/kernel/OLVTypeCode.h"

#include "KernelInternal.h"
#include "olv/kernel/Kernel.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace OLV {
namespace {

constexpr const char* serviceTypeName = "OLV.OLVIService";
constexpr const char* ustringSequenceTypeName = "OLV.OLVUStringSequence";

// The kernel's one type-code object per identifier and per name. Every map entry holds its own
// reference, so an object in both maps is held twice. The table itself is never destroyed; at
// library unload it gives its references back and from then on hands out fresh objects that
// only their callers hold.
struct TypeCodeTable {
    std::mutex mutex;
    bool closed = false;
    std::unordered_map<OLVUUID, OLVTypeCodeObject*, OLVUUIDHash> byIdentifier;
    std::unordered_map<std::string, OLVTypeCodeObject*> byName;
    std::unordered_map<OLVUUID, std::string, OLVUUIDHash> interfaceNames;
    std::unordered_map<std::string, OLVUUID> interfaceIdentifiers;
};

TypeCodeTable& table() {
    return KernelInternal::leakedInstance<TypeCodeTable>();
}

OLVTypeCodeObject* addReference(OLVTypeCodeObject* object) noexcept {
    object->references.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void releaseReference(OLVTypeCodeObject* object) noexcept {
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroyTypeCodeObject_24_8(object);
}

OLVTypeCodeObject* newObject(const OLVUUID& id, const std::string& name, OLVTypeKind kind) {
    auto* object = new OLVTypeCodeObject;
    object->identifier = id;
    object->name = name;
    object->kind = kind;
    return object;
}

// Stores `object` (one reference of the caller's) under `key` unless the table is closed;
// returns the object with one reference for the caller.
template <class Map, class Key>
OLVTypeCodeObject* keep(TypeCodeTable& t, Map& map, const Key& key, OLVTypeCodeObject* object) {
    if (!t.closed)
        map.emplace(key, addReference(object));
    return object;
}

// Callers hold the table's mutex.
OLVTypeCodeObject* objectForIdentifier(TypeCodeTable& t, const OLVUUID& id) {
    if (auto found = t.byIdentifier.find(id); found != t.byIdentifier.end())
        return addReference(found->second);
    const bool isService = id == OLVIServiceInterface::iid;
    const auto named = t.interfaceNames.find(id);
    const std::string name = isService                         ? serviceTypeName
                             : named != t.interfaceNames.end() ? named->second
                                                               : std::string();
    OLVTypeCodeObject* object =
        keep(t, t.byIdentifier, id,
             newObject(id, name, isService ? OLVTypeKind::Predefined : OLVTypeKind::Interface));
    if (!name.empty() && !t.byName.contains(name))
        keep(t, t.byName, name, object);
    return object;
}

OLVTypeCodeObject* objectForName(TypeCodeTable& t, const std::string& name, bool mustExist) {
    if (auto found = t.byName.find(name); found != t.byName.end())
        return addReference(found->second);
    if (name == serviceTypeName)
        return objectForIdentifier(t, OLVIServiceInterface::iid);
    if (auto id = t.interfaceIdentifiers.find(name); id != t.interfaceIdentifiers.end())
        return objectForIdentifier(t, id->second);
    if (name == ustringSequenceTypeName)
        return keep(t, t.byName, name, newObject(OLVUUID{}, name, OLVTypeKind::Predefined));
    if (mustExist)
        return nullptr;
    return keep(t, t.byName, name, newObject(OLVUUID{}, name, OLVTypeKind::Named));
}

// Gives the table's references back when the kernel library unloads; components and the
// program have released their caches by then, and whatever they still hold stays valid.
struct TypeCodeTableCloser {
    ~TypeCodeTableCloser() {
        std::vector<OLVTypeCodeObject*> held;
        {
            auto& t = table();
            std::lock_guard lock(t.mutex);
            t.closed = true;
            for (auto& [id, object] : t.byIdentifier)
                held.push_back(object);
            for (auto& [name, object] : t.byName)
                held.push_back(object);
            t.byIdentifier.clear();
            t.byName.clear();
        }
        for (OLVTypeCodeObject* object : held)
            releaseReference(object);
    }
};

const TypeCodeTableCloser closer;

} // namespace

void destroyTypeCodeObject_24_8(OLVTypeCodeObject* object) noexcept {
    delete object;
}

void registerInterfaceName_24_8(const OLVUUID& id, const std::string& name) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.interfaceNames.emplace(id, name);
    t.interfaceIdentifiers.emplace(name, id);
}

void getCachedTypeCodeInit_24_8(std::uint64_t first, std::uint64_t second,
                                OLVTypeCode_24_8& cache) {
    if (!cache.isEmpty())
        return;
    OLVTypeCodeObject* object = nullptr;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        object = objectForIdentifier(t, OLVUUID{first, second});
    }
    if (cache.fillIfEmpty(object))
        KernelRecords::recordTypeCodeInit({first, second});
}

OLVTypeCode_24_8 getCachedTypeCode_24_8(const std::string& typeName, bool mustExist) {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return OLVTypeCode_24_8(objectForName(t, typeName, mustExist));
}

OLVTypeCode_24_8 getTC_OLV_OLVIService_24_8() {
    return getCachedTypeCode_24_8(serviceTypeName, true);
}

OLVTypeCode_24_8 getTC_OLV_OLVUStringSequence_24_8() {
    return getCachedTypeCode_24_8(ustringSequenceTypeName, true);
}

} // namespace OLV
