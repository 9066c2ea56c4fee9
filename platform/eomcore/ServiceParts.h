// What every service object of the core shares: interface lookup derived from the list of the
// interfaces it offers, and the service-information interface over the component's version
// facts.
//
//   using Offered = InterfaceList<IEOMObjectFactoryInterface, OLVIServiceInfoInterface>;
//   std::int32_t getInterface(const OLVUUID& id, void** out) override {
//       return Offered::lookup(this, id, out);   // then the kernel base's fallback
//   }
#pragma once

#include "VersionFacts.h"

#include "olv/kernel/ServiceAccess.h"

#include <cstdint>
#include <string>

namespace OLV::EOM::Core {

template <class... Interfaces> struct InterfaceList {
    // Stores `self` as the interface with identifier `id` and returns OLV_INTERFACE_FOUND; for
    // an identifier the list does not name, the kernel base of `self` answers.
    template <class Self> static std::int32_t lookup(Self* self, const OLVUUID& id, void** out) {
        if (!out)
            return OLV_INTERFACE_NOT_FOUND;
        const bool found =
            ((id == Interfaces::iid && (*out = static_cast<Interfaces*>(self), true)) || ...);
        return found ? OLV_INTERFACE_FOUND : self->OLVServiceAccess_24_8::getInterface(id, out);
    }
};

// The service-information interface; the owning service object supplies the five operations
// of OLVIServiceInterface.
class ServiceInfoPart : public OLVIServiceInfoInterface {
public:
    OLVResult_24_8 getServiceInfo(const std::string& key, std::string& value) override {
        return answer(key, value);
    }
    OLVResult_24_8 getMajorVersion(std::string& value) override {
        return answer("MajorVersion", value);
    }
    OLVResult_24_8 getMinorVersion(std::string& value) override {
        return answer("MinorVersion", value);
    }
    OLVResult_24_8 getBuildNumber(std::string& value) override {
        return answer("BuildNumber", value);
    }
    OLVResult_24_8 getKernelMajorVersion(std::string& value) override {
        return answer("KernelMajorVersion", value);
    }
    OLVResult_24_8 getKernelMinorVersion(std::string& value) override {
        return answer("KernelMinorVersion", value);
    }
    OLVResult_24_8 getBuildDate(std::string& value) override { return answer("BuildDate", value); }
    OLVResult_24_8 getBuildTime(std::string& value) override { return answer("BuildTime", value); }
    OLVResult_24_8 getPlatform(std::string& value) override { return answer("Platform", value); }
    OLVResult_24_8 getComponentName(std::string& value) override { return answer("Name", value); }

protected:
    ~ServiceInfoPart() = default;

private:
    static OLVResult_24_8 answer(std::string_view key, std::string& value) {
        value = versionFact(key);
        return OLVResult_24_8();
    }
};

} // namespace OLV::EOM::Core
