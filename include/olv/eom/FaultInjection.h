// Fault injection for the model store, compiled in only with OLV_FAULT_INJECTION.
//
// Every store operation that reads or writes objects, attributes or files counts one call
// (saving and opening count one per statement they run as well); the n-th call from now raises
// an EOMException "injected fault in <operation>" before it changes anything, so that tests can
// walk every failure point of an operation in turn:
//
//   for (std::int64_t n = 1;; ++n) {
//       OLV::EOM::FaultInjection::failCallAt(n);
//       try { model->save(); break; } catch (const OLV::EOM::EOMException&) { checkFileUnchanged();
//       }
//   }
//   OLV::EOM::FaultInjection::reset();
#pragma once

#include "olv/kernel/Export.h"

#include <cstdint>

#ifdef OLV_FAULT_INJECTION
namespace OLV::EOM::FaultInjection {

// The n-th counted call from now (1 is the next one) fails; n <= 0 fails none. Restarts the count.
OLV_API void failCallAt(std::int64_t n);
// No call fails, and the count restarts.
OLV_API void reset();
// Counted calls since the last failCallAt or reset.
OLV_API std::int64_t callCount();

} // namespace OLV::EOM::FaultInjection
#endif
