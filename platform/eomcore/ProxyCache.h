// ProxyCache: the live object-model wrappers of one kernel's stored objects, held weakly.
//
// The cache sits beside the stored objects' own live-wrapper registry (setLiveWrapper): an entry
// keeps the wrapper's weak reference only, so releasing the last handle of a wrapper destroys it
// and its entry is dropped the next time the cache looks at it.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ServiceInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace OLV::EOM::Core {

class ProxyCache {
public:
    // Enters `wrapper` as the live wrapper of `stored`, replacing an earlier one.
    void enter(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
               OLVSmartPointer<OLVIWeakReferenceInterface> wrapper);
    // The live wrapper entered for `stored`, or empty.
    OLVSmartPointer<IEOMObjectInterface>
    lookup(const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored);
    // The number of entered wrappers still alive; drops the others.
    std::int64_t liveCount();

private:
    struct Entry {
        // Compared only while the wrapper is alive: a live wrapper holds its stored object, so
        // the address cannot have been reused by another stored object then.
        IDynamicPersistentObjectInterface* stored;
        OLVSmartPointer<OLVIWeakReferenceInterface> wrapper;
    };
    using Entries = std::multimap<PersistenceFW::CAEData::GUIDDATA, Entry>;

    // Drops the entries of dead wrappers; the wrappers still alive are handed to `keep`, which
    // the caller releases after unlocking (a release may destroy a wrapper).
    void prune(std::vector<OLVIService>& keep);

    std::mutex mutex_;
    Entries entries_;
    std::size_t pruneAt_ = minimumPruneSize;
    static constexpr std::size_t minimumPruneSize = 64;
};

} // namespace OLV::EOM::Core
