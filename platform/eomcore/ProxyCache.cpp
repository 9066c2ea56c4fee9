/*
 * Maps stored objects to the weak references of their live wrappers, under one mutex shared by the
 * public methods. Entries are keyed by GUID and told apart by the stored object's address, so
 * several stored objects with one GUID can coexist. Dead entries go when lookup meets them, when
 * liveCount counts, or when enter finds the table grown to its threshold.
 */
#include "ProxyCache.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace OLV::EOM::Core {

void ProxyCache::enter(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                       OLVSmartPointer<OLVIWeakReferenceInterface> wrapper) {
    const PersistenceFW::CAEData::GUIDDATA guid = stored->guid();
    // Both locals stand before the lock and are therefore destroyed after it is released: dropping
    // the last reference to a wrapper may run its destructor, which must not happen under mutex_.
    std::vector<OLVIService> alive;
    OLVSmartPointer<OLVIWeakReferenceInterface> replaced;
    std::lock_guard lock(mutex_);
    auto [first, last] = entries_.equal_range(guid);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.stored == stored.get()) {
            replaced = std::exchange(entry->second.wrapper, std::move(wrapper));
            return;
        }
    }
    entries_.emplace(guid, Entry{stored.get(), std::move(wrapper)});
    // Dead entries are dropped once the table has doubled, so entering stays cheap on average.
    if (entries_.size() >= pruneAt_) {
        prune(alive);
        // With 40 survivors the next pruning comes at 80 entries; with 10 it comes at 64, the
        // minimum.
        pruneAt_ = std::max(minimumPruneSize, 2 * entries_.size());
    }
}

OLVSmartPointer<IEOMObjectInterface>
ProxyCache::lookup(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored) {
    const PersistenceFW::CAEData::GUIDDATA guid = stored->guid();
    OLVIService found;
    {
        std::lock_guard lock(mutex_);
        auto [first, last] = entries_.equal_range(guid);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second.stored != stored.get())
                continue;
            found = entry->second.wrapper->getService();
            // The erased iterator is not used again, because the loop ends right after.
            if (found.isNull())
                entries_.erase(entry);
            break;
        }
    }
    return narrowTo<IEOMObjectInterface>(found);
}

std::int64_t ProxyCache::liveCount() {
    std::vector<OLVIService> alive;
    std::lock_guard lock(mutex_);
    prune(alive);
    return static_cast<std::int64_t>(entries_.size());
}

void ProxyCache::prune(std::vector<OLVIService>& keep) {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        OLVIService wrapper = entry->second.wrapper->getService();
        if (wrapper.isNull()) {
            entry = entries_.erase(entry);
            continue;
        }
        keep.push_back(std::move(wrapper));
        ++entry;
    }
}

} // namespace OLV::EOM::Core
