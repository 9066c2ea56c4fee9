// Fault injection for the kernel's storage blocks, compiled in only with OLV_FAULT_INJECTION.
//
// Makes the n-th sequence or array block allocation from now throw std::bad_alloc, so that
// tests can walk every allocation of an operation in turn:
//
//   for (std::int64_t n = 1;; ++n) {
//       OLV::FaultInjection::failAllocationAt(n);
//       try { operation(); break; } catch (const std::bad_alloc&) { checkNothingLost(); }
//   }
//   OLV::FaultInjection::reset();
#pragma once

#include "olv/kernel/Export.h"

#include <cstdint>

#ifdef OLV_FAULT_INJECTION
namespace OLV::FaultInjection {

// The n-th block allocation from now (1 is the next one) fails; n <= 0 fails none. Restarts the
// allocation count.
OLV_API void failAllocationAt(std::int64_t n);
// No allocation fails, and the count restarts.
OLV_API void reset();
// Block allocations since the last failAllocationAt or reset.
OLV_API std::int64_t allocationCount();
// Counts one block allocation and says whether it must fail.
OLV_API bool shouldFailAllocation();

} // namespace OLV::FaultInjection
#endif
