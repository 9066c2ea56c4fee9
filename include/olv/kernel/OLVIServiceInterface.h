// OLVIServiceInterface: the five operations every framework interface begins with, and the
// interface descriptor that names an interface and carries its identifier.
//
// Every interface class declares its identity as two static members, which descriptorOf<I>()
// turns into the one descriptor of that interface:
//
//   class IFooInterface : public OLV::OLVIServiceInterface {
//   public:
//       static constexpr OLV::OLVUUID iid{0x..., 0x...};
//       static constexpr const char* iname = "OLV.IFoo";
//       virtual void foo() = 0;
//   protected:
//       ~IFooInterface() = default;
//   };
//
// Interfaces have no virtual destructor (it would shift every operation position); objects are
// destroyed by their reference counting, never through an interface pointer.
#pragma once

#include "olv/kernel/Export.h"
#include "olv/kernel/OLVUUID.h"

#include <cstdint>
#include <string>

namespace OLV {

class OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x2f3e0c2315203494, 0x97dd8c68fad5821e};
    static constexpr const char* iname = "OLV.OLVIService";

    virtual void addReference() = 0;
    // Releases one reference; `remaining` receives the count left (0 when the object is gone).
    virtual void releaseReference(std::int32_t& remaining) = 0;
    // Stores the interface with identifier `id` in `out` and returns 0, without adding a
    // reference; any other value means the object does not offer it.
    virtual std::int32_t getInterface(const OLVUUID& id, void** out) = 0;
    virtual std::string getServiceName() = 0;
    virtual std::int64_t getInstanceID() = 0;

protected:
    ~OLVIServiceInterface() = default;
};

// Codes returned by getInterface.
inline constexpr std::int32_t OLV_INTERFACE_FOUND = 0;
inline constexpr std::int32_t OLV_INTERFACE_NOT_FOUND = 1;

struct OLVInterfaceDescriptor {
    std::string name;
    OLVUUID identifier;
    bool owned = false;
};

// Tells the kernel the name of an interface identifier, so that type codes made from the
// identifier carry it. Idempotent and thread-safe.
OLV_API void registerInterfaceName_24_8(const OLVUUID& id, const std::string& name);

// The one descriptor of interface I, created on first use (thread-safe) and kept until unload.
template <class I> const OLVInterfaceDescriptor& descriptorOf() {
    static const OLVInterfaceDescriptor descriptor = [] {
        registerInterfaceName_24_8(I::iid, I::iname);
        return OLVInterfaceDescriptor{I::iname, I::iid, false};
    }();
    return descriptor;
}

} // namespace OLV
