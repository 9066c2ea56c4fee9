// A stand-in core component for tests, built only with the tests: its factory is published
// under "OLV.EOM.EOMCore", but its service object offers no IEOMObjectFactoryInterface, so a
// client that narrows the core to its object factory meets the narrowing failure.
// include/olv/eom/core/TestComponents.h tells how tests arrange it.
#include "olv/eom/core/CoreVocabulary.h"
#include "olv/kernel/ServiceAccess.h"

#include <cstdint>
#include <string>

namespace {

class CoreWithoutFactory final
    : public OLV::OLVServiceJoin<OLV::OLVServiceAccess_24_8, OLV::OLVServiceAccess_24_8> {
public:
    explicit CoreWithoutFactory(OLV::OLVIFactoryAccess* access) : OLVServiceJoin(access, true) {}

    // Only the kernel base's interfaces: the untyped service, service access, weak references.
    std::int32_t getInterface(const OLV::OLVUUID& id, void** out) override {
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "OLV.EOM.EOMCoreNoFactory:CoreService"; }
};

class CoreWithoutFactoryFactory final : public OLV::OLVFactory_24_8 {
public:
    explicit CoreWithoutFactoryFactory(
        OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher)
        : OLVFactory_24_8(publisher, OLV::EOM::Core::coreServiceName, true, "10", "0",
                          "EOMCoreNoFactory") {}

    std::string getServiceName() override { return "OLV.EOM.EOMCoreNoFactory:CoreFactory"; }
    OLV::OLVIServiceAccess* createServiceAccess(OLV::OLVIFactoryAccess* access) override {
        return new CoreWithoutFactory(access);
    }
    std::string getVersion(std::string key) override {
        return key == "MajorVersion" ? "10" : key == "MinorVersion" ? "0" : "";
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t
OLV_Comp_Init(OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher) {
    new CoreWithoutFactoryFactory(publisher);
    return 0;
}
