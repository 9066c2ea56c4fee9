// Helpers shared by the kernel's own sources: instance ids, the base of the kernel's own
// service objects, process-wide tables that must outlive static destruction, and the few
// calls one kernel source makes into another.
#pragma once

#include "olv/kernel/OLVException.h"
#include "olv/kernel/OLVIServiceInterface.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OLV {
class OLVFactory_24_8;
class OLVIFactoryAccess;
} // namespace OLV

namespace OLV::KernelInternal {

// Instance ids of every service object, factory and kernel object of the process.
std::int64_t nextInstanceId() noexcept;

// A process-wide table created on first use and never destroyed, so that components and static
// destructors running after the kernel's own statics still find it.
template <class T> T& leakedInstance() {
    static T* const instance = new T();
    return *instance;
}

[[noreturn]] inline void raiseSystemError(std::int32_t code, const std::string& text) {
    OLVSystemException_24 e(code, text, false);
    e.throwit("OLVException");
}

// Tells the kernel that a factory it published is being destroyed without having been
// orphaned (its derived constructor threw), so that the kernel forgets its pointer.
void factoryDestroyed(OLVIFactoryAccess* access, OLVFactory_24_8* factory) noexcept;

// A service object that the kernel makes for itself (publisher, provider, weak reference),
// offering interface I: its own reference count, zero after construction.
template <class I> class KernelObject : public I {
public:
    KernelObject() : instanceId_(nextInstanceId()) {}
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;

    void addReference() override { references_.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference(std::int32_t& remaining) override {
        remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (remaining == 0)
            delete this;
    }
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (!out || (id != OLVIServiceInterface::iid && id != I::iid))
            return OLV_INTERFACE_NOT_FOUND;
        *out = static_cast<I*>(this);
        return OLV_INTERFACE_FOUND;
    }
    std::int64_t getInstanceID() override { return instanceId_; }

private:
    std::atomic<std::int32_t> references_{0};
    const std::int64_t instanceId_;
};

} // namespace OLV::KernelInternal
