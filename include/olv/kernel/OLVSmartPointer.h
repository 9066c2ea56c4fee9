// OLVSmartPointer<I>: a reference-counted pointer to framework interface I, carrying I's
// descriptor; OLVIService, the untyped service handle; and narrow(), which turns an untyped
// service into a typed pointer.
//
// The pointer adds a reference when it takes a pointer and releases it when it lets go.
//
//   OLV::OLVSmartPointer<IEOMObjectFactoryInterface> factory;
//   OLV::narrow(factory, service, true);    // raises OLVSystemException_24 on failure
//   if (!factory.isNull()) factory->wrapStoredObject(stored);
#pragma once

#include "olv/kernel/OLVException.h"
#include "olv/kernel/OLVIServiceInterface.h"

#include <cassert>
#include <cstdio>
#include <type_traits>
#include <utility>

namespace OLV {

template <class I> class OLVSmartPointer {
public:
    using Interface = I;

    OLVSmartPointer() noexcept : descriptor_(&descriptorOf<I>()) {}
    // Takes `p` and adds a reference to it.
    explicit OLVSmartPointer(I* p) noexcept : pointer_(p), descriptor_(&descriptorOf<I>()) {
        if (pointer_)
            pointer_->addReference();
    }
    OLVSmartPointer(const OLVSmartPointer& other) noexcept : OLVSmartPointer(other.pointer_) {}
    // Upcast from a pointer to a derived interface.
    template <class J>
        requires(!std::is_same_v<J, I> && std::is_convertible_v<J*, I*>)
    OLVSmartPointer(const OLVSmartPointer<J>& other) noexcept
        : OLVSmartPointer(static_cast<I*>(other.get())) {}
    OLVSmartPointer(OLVSmartPointer&& other) noexcept
        : pointer_(std::exchange(other.pointer_, nullptr)), descriptor_(other.descriptor_) {}
    OLVSmartPointer& operator=(const OLVSmartPointer& other) noexcept {
        OLVSmartPointer(other).swap(*this);
        return *this;
    }
    OLVSmartPointer& operator=(OLVSmartPointer&& other) noexcept {
        OLVSmartPointer(std::move(other)).swap(*this);
        return *this;
    }
    ~OLVSmartPointer() { reset(); }

    // Takes over a reference that the caller already holds.
    static OLVSmartPointer adopt(I* p) noexcept {
        OLVSmartPointer sp;
        sp.pointer_ = p;
        return sp;
    }

    I* get() const noexcept { return pointer_; }
    I* operator->() const noexcept {
        assert(pointer_ && "dereferencing an empty OLVSmartPointer");
        return pointer_;
    }
    I& operator*() const noexcept { return *operator->(); }
    bool isNull() const noexcept { return pointer_ == nullptr; }
    explicit operator bool() const noexcept { return pointer_ != nullptr; }
    const OLVInterfaceDescriptor& descriptor() const noexcept { return *descriptor_; }

    void reset() noexcept {
        if (I* p = std::exchange(pointer_, nullptr)) {
            std::int32_t remaining = 0;
            p->releaseReference(remaining);
        }
    }
    // Gives up the pointer without releasing it; the caller now owns that reference.
    I* detach() noexcept { return std::exchange(pointer_, nullptr); }
    void swap(OLVSmartPointer& other) noexcept { std::swap(pointer_, other.pointer_); }

    friend bool operator==(const OLVSmartPointer& a, const OLVSmartPointer& b) noexcept {
        return a.pointer_ == b.pointer_;
    }

private:
    I* pointer_ = nullptr;
    const OLVInterfaceDescriptor* descriptor_;
};

// The untyped service handle: an object seen through its primary interface.
using OLVIService = OLVSmartPointer<OLVIServiceInterface>;

// Wraps any interface pointer of an object as the untyped service (adds a reference).
template <class I> OLVIService asService(const OLVSmartPointer<I>& p) {
    return OLVIService(static_cast<OLVIServiceInterface*>(p.get()));
}

inline constexpr std::int32_t OLV_NARROW_CODE_BASE = 2010000000;

// The text of a failed narrowing to `interfaceName` with getInterface code `rc`.
inline std::string narrowFailureMessage(const std::string& interfaceName, std::int32_t rc) {
    auto withCode = [rc](const char* ending) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", rc);
        return std::string(ending) + digits;
    };
    std::string ending;
    switch (rc) {
    case 1: ending = " failed. Object does not implement the desired interface."; break;
    case 2: ending = " failed. The typecode for the interface could not be loaded"; break;
    case 3: ending = " failed. Cannot allocate a version 1 proxy."; break;
    case 4: ending = " failed. Cannot allocate a version 2 proxy."; break;
    default:
        switch (rc / 10000) {
        case 1: ending = withCode(" failed. Internal CORBA bridge error="); break;
        case 2: ending = withCode(" failed. Internal C++ bridge error="); break;
        case 3: ending = withCode(" failed. Internal Java bridge error="); break;
        case 4: ending = withCode(" failed. Internal .NET bridge error="); break;
        case 5: ending = withCode(" failed. Internal Python bridge error="); break;
        default: ending = withCode(" failed (error=") + ")"; break;
        }
    }
    return "Cast from interface OLV.OLVIService to " + interfaceName + ending;
}

// The code of a failed narrowing: OLV_NARROW_CODE_BASE + rc as a 32-bit two's-complement sum.
constexpr std::int32_t narrowFailureCode(std::int32_t rc) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(OLV_NARROW_CODE_BASE) +
                                     static_cast<std::uint32_t>(rc));
}

[[noreturn]] inline void throwNarrowFailure(const OLVInterfaceDescriptor& target, std::int32_t rc) {
    OLVSystemException_24 e(narrowFailureCode(rc), narrowFailureMessage(target.name, rc), false);
    e.throwit("OLVException");
}

// Narrows `service` to the interface of `target`, which must be empty. An empty service leaves
// the target empty whatever `raise` says; a service without the interface leaves it empty when
// `raise` is false and raises the narrowing failure otherwise.
template <class I, class S>
void narrow(OLVSmartPointer<I>& target, const OLVSmartPointer<S>& service, bool raise) {
    assert(target.isNull() && "narrow needs an empty target");
    if (service.isNull())
        return;
    void* found = nullptr;
    const std::int32_t rc = service->getInterface(target.descriptor().identifier, &found);
    if (rc == OLV_INTERFACE_FOUND) {
        target = OLVSmartPointer<I>(static_cast<I*>(found));
        return;
    }
    if (raise)
        throwNarrowFailure(target.descriptor(), rc);
}

// The narrowed pointer as a value, raising on failure.
template <class I, class S> OLVSmartPointer<I> narrowTo(const OLVSmartPointer<S>& service) {
    OLVSmartPointer<I> target;
    narrow(target, service, true);
    return target;
}

} // namespace OLV
