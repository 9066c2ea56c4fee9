// OLVTypeCode_24_8: a reference-counted handle to the kernel's description of a type.
//
// Type codes arise from a type's 128-bit identifier (interfaces) or its name (exceptions and
// the predefined types); the kernel keeps one type-code object per identifier or name, so two
// handles of the same type compare equal.
//
//   static OLV::OLVTypeCode_24_8 cache;              // process-wide cache variable
//   if (cache.isEmpty())
//       OLV::getCachedTypeCodeInit_24_8(0x83d2beebeda53fa3, 0x95a42e428c872767, cache);
//   OLV::OLVTypeCode_24_8 copy = cache;              // adds a reference
#pragma once

#include "olv/kernel/Export.h"
#include "olv/kernel/OLVUUID.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OLV {

enum class OLVTypeKind : std::int32_t {
    Interface = 1,  // made from an interface identifier
    Named = 2,      // made from a type name (exception types)
    Predefined = 3, // a kernel type: the untyped service, the UnicodeString sequence
};

struct OLVTypeCodeObject {
    std::atomic<std::int32_t> references{1};
    OLVUUID identifier;
    std::string name; // empty when the kernel does not know the name of the identifier
    OLVTypeKind kind = OLVTypeKind::Interface;
};

// Frees a type-code object whose last reference went.
OLV_API void destroyTypeCodeObject_24_8(OLVTypeCodeObject* object) noexcept;

class OLVTypeCode_24_8 {
public:
    OLVTypeCode_24_8() noexcept = default;
    // Takes over one reference that the caller already holds.
    explicit OLVTypeCode_24_8(OLVTypeCodeObject* adopted) noexcept : object_(adopted) {}
    OLVTypeCode_24_8(const OLVTypeCode_24_8& other) noexcept : object_(other.acquire()) {}
    OLVTypeCode_24_8(OLVTypeCode_24_8&& other) noexcept
        : object_(other.object_.exchange(nullptr, std::memory_order_acq_rel)) {}
    OLVTypeCode_24_8& operator=(const OLVTypeCode_24_8& other) noexcept {
        if (this != &other)
            reset(other.acquire());
        return *this;
    }
    OLVTypeCode_24_8& operator=(OLVTypeCode_24_8&& other) noexcept {
        if (this != &other)
            reset(other.object_.exchange(nullptr, std::memory_order_acq_rel));
        return *this;
    }
    ~OLVTypeCode_24_8() { reset(nullptr); }

    bool isEmpty() const noexcept { return object_.load(std::memory_order_acquire) == nullptr; }
    OLVTypeCodeObject* get() const noexcept { return object_.load(std::memory_order_acquire); }
    std::string name() const { return isEmpty() ? std::string() : get()->name; }
    OLVUUID identifier() const { return isEmpty() ? OLVUUID{} : get()->identifier; }
    std::int32_t referenceCount() const noexcept {
        auto* o = get();
        return o ? o->references.load(std::memory_order_acquire) : 0;
    }

    // Fills an empty handle with an object (one reference adopted) unless another thread filled
    // it first; returns whether this call filled it. Used by the kernel's cache initialisation.
    bool fillIfEmpty(OLVTypeCodeObject* adopted) noexcept {
        OLVTypeCodeObject* expected = nullptr;
        if (object_.compare_exchange_strong(expected, adopted, std::memory_order_acq_rel))
            return true;
        release(adopted);
        return false;
    }

    friend bool operator==(const OLVTypeCode_24_8& a, const OLVTypeCode_24_8& b) noexcept {
        return a.get() == b.get();
    }

private:
    OLVTypeCodeObject* acquire() const noexcept {
        auto* o = object_.load(std::memory_order_acquire);
        if (o)
            o->references.fetch_add(1, std::memory_order_relaxed);
        return o;
    }
    static void release(OLVTypeCodeObject* o) noexcept {
        if (o && o->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            destroyTypeCodeObject_24_8(o);
    }
    void reset(OLVTypeCodeObject* next) noexcept {
        release(object_.exchange(next, std::memory_order_acq_rel));
    }

    std::atomic<OLVTypeCodeObject*> object_{nullptr};
};

// Fills `cache` with the type code of the identifier (first, second) when it is empty. Safe when
// several threads call it for the same empty variable: exactly one fill wins, the others leave
// the variable as the winner made it. Each call that fills is recorded (KernelRecords).
OLV_API void getCachedTypeCodeInit_24_8(std::uint64_t first, std::uint64_t second,
                                        OLVTypeCode_24_8& cache);
// The type code of a named type (exception types register theirs by name). The flag asks the
// kernel to fail (return an empty code) instead of creating an unknown name; false creates it.
OLV_API OLVTypeCode_24_8 getCachedTypeCode_24_8(const std::string& typeName, bool mustExist);
OLV_API OLVTypeCode_24_8 getTC_OLV_OLVIService_24_8();
OLV_API OLVTypeCode_24_8 getTC_OLV_OLVUStringSequence_24_8();

} // namespace OLV
