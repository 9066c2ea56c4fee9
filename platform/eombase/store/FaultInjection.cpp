/*
 * Numbers the calls of checkFault and makes the one whose number was set in advance raise
 * InjectedFault.
 */
#include "olv/eom/FaultInjection.h"

#include "StoreInternal.h"

#include <atomic>

namespace OLV::EOM {

#ifdef OLV_FAULT_INJECTION
namespace {
std::atomic<std::int64_t> failAt{0};
std::atomic<std::int64_t> calls{0};
} // namespace

void FaultInjection::failCallAt(std::int64_t n) {
    calls.store(0);
    failAt.store(n);
}

void FaultInjection::reset() {
    failCallAt(0);
}

std::int64_t FaultInjection::callCount() {
    return calls.load();
}

void Store::checkFault(const char* operation) {
    const std::int64_t call = calls.fetch_add(1) + 1;
    // Numbers start at 1, so a setting of 0 matches no call.
    if (call == failAt.load())
        raise(StoreAccess::InjectedFault, std::string("injected fault in ") + operation);
}
#endif

} // namespace OLV::EOM
