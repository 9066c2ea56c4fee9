// CoreFactory: the one service factory of the core component, published under
// "OLV.EOM.EOMCore". Every request of the service gets a new CoreService.
#pragma once

#include "olv/kernel/ServiceAccess.h"

#include <string>

namespace OLV::EOM::Core {

class CoreFactory final : public OLVFactory_24_8 {
public:
    explicit CoreFactory(OLVSmartPointer<OLVIServicePublisherInterface>& publisher);

    std::string getServiceName() override { return "OLV.EOM.EOMCore:CoreFactory"; }
    OLVIServiceAccess* createServiceAccess(OLVIFactoryAccess* access) override;
    // "MajorVersion" and "MinorVersion"; any other key gives the empty string.
    std::string getVersion(std::string key) override;
};

} // namespace OLV::EOM::Core
