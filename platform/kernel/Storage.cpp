// Raw storage of sequence and array blocks.
#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/FaultInjection.h"
#include "olv/kernel/OLVSequence.h"

#include <atomic>
#include <new>

namespace OLV {

#ifdef OLV_FAULT_INJECTION
namespace FaultInjection {
namespace {
std::atomic<std::int64_t> allocations{0};
std::atomic<std::int64_t> failingAllocation{0};
} // namespace

// Restarts the count, so n is relative to this call: after failAllocationAt(3) the third
// allocation from here fails and the fourth succeeds again.
void failAllocationAt(std::int64_t n) {
    allocations.store(0);
    failingAllocation.store(n);
}

void reset() {
    failAllocationAt(0);
}

std::int64_t allocationCount() {
    return allocations.load();
}

// The count is taken before the comparison and so starts at 1, which is why a failing number of 0,
// as set by reset, matches no allocation.
bool shouldFailAllocation() {
    const std::int64_t n = allocations.fetch_add(1) + 1;
    return n == failingAllocation.load();
}
} // namespace FaultInjection
#endif

namespace {

// Sequence and array blocks both come through here and so share one allocation count.
void* allocateBlock(std::size_t bytes) {
#ifdef OLV_FAULT_INJECTION
    if (FaultInjection::shouldFailAllocation())
        throw std::bad_alloc();
#endif
    return ::operator new(bytes);
}

} // namespace

void* Sequence::allocSeqData_24_8(std::size_t bytes) {
    return allocateBlock(bytes);
}
void Sequence::freeSeqData_24_8(void* block) noexcept {
    ::operator delete(block);
}
void* DynamicArray::allocArrayData_24_8(std::size_t bytes) {
    return allocateBlock(bytes);
}
void DynamicArray::freeArrayData_24_8(void* block) noexcept {
    ::operator delete(block);
}

} // namespace OLV
