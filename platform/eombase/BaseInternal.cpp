/*
 * Keeps two pieces of process-wide state: a mutex-guarded cache of interface names by identifier,
 * and an atomic count of extension factories. A name request tries the cache first and asks the
 * kernel on a miss, while the count is only raised, lowered and tested for being above zero.
 */
#include "BaseInternal.h"

#include "olv/kernel/OLVTypeCode.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace OLV::EOM::BaseInternal {
namespace {

std::atomic<std::int64_t> extensionFactories{0};

struct InterfaceNames {
    std::mutex mutex;
    std::unordered_map<OLVUUID, std::string, OLVUUIDHash> byIdentifier;
};

} // namespace

std::string interfaceNameOf(const OLVUUID& id) {
    static InterfaceNames names;
    {
        std::lock_guard lock(names.mutex);
        if (auto found = names.byIdentifier.find(id); found != names.byIdentifier.end())
            return found->second;
    }
    // The kernel is asked with the mutex released, so two threads can look up the same identifier
    // at once; emplace then keeps the entry that came first.
    OLVTypeCode_24_8 code;
    getCachedTypeCodeInit_24_8(id.first, id.second, code);
    std::string name = code.name();
    // An identifier whose name the kernel does not know yet is asked again next time.
    if (!name.empty()) {
        std::lock_guard lock(names.mutex);
        names.byIdentifier.emplace(id, name);
    }
    return name;
}

void extensionFactoryAdded() noexcept {
    extensionFactories.fetch_add(1, std::memory_order_relaxed);
}
void extensionFactoryRemoved() noexcept {
    extensionFactories.fetch_sub(1, std::memory_order_relaxed);
}
bool anyExtensionFactory() noexcept {
    // Relaxed order conveys the count alone: a positive answer does not make other data written by
    // the registering thread visible.
    return extensionFactories.load(std::memory_order_relaxed) > 0;
}

} // namespace OLV::EOM::BaseInternal
