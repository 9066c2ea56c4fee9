// The control block shared by a service object and its weak references.
#pragma once

#include "olv/kernel/ServiceAccess.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace OLV {

// Lives as long as the object or any weak holder. The object's reference count, once it has
// reached zero, never rises again through a weak reference, so exactly one releaser destroys
// the object; the mutex keeps the object's memory valid while a weak holder looks at its count.
struct WeakReferenceControl {
    explicit WeakReferenceControl(OLVServiceAccess_24_8* o) noexcept : object(o) {}

    // The object's control block, made on first use; the caller gets a hold of its own.
    static WeakReferenceControl* of(OLVServiceAccess_24_8& object);

    void hold() noexcept { holders.fetch_add(1, std::memory_order_relaxed); }
    void drop() noexcept {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The object with one reference taken, or empty once its count has reached zero.
    OLVIService lock();
    bool expired();
    // Called by the object's destructor.
    void detach() noexcept;

    std::mutex mutex;
    OLVServiceAccess_24_8* object; // null once the object is being destroyed
    std::atomic<std::int32_t> holders{1};
};

// A kernel-side hold on a control block.
class WeakControlRef {
public:
    WeakControlRef() noexcept = default;
    explicit WeakControlRef(WeakReferenceControl* adopted) noexcept : control_(adopted) {}
    WeakControlRef(WeakControlRef&& other) noexcept
        : control_(std::exchange(other.control_, nullptr)) {}
    WeakControlRef& operator=(WeakControlRef&& other) noexcept {
        std::swap(control_, other.control_);
        return *this;
    }
    ~WeakControlRef() {
        if (control_)
            control_->drop();
    }
    WeakReferenceControl* operator->() const noexcept { return control_; }

private:
    WeakReferenceControl* control_ = nullptr;
};

} // namespace OLV
