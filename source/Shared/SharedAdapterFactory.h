// SharedAdapterFactory: the component's one service factory. Its kernel base publishes it under
// "OLV.EOM.SharedAdapter"; for every request of that service it makes a new SharedAdapterTie,
// which brings up its own SharedAdapter object service.
#pragma once

#include "olv/kernel/ServiceAccess.h"

#include <string>

namespace OLV::EOM::generated {

class SharedAdapterFactory final : public OLVFactory_24_8 {
public:
    // The text the kernel base keeps for the factory's type code: an identifier, the service
    // name and the identifier's text in hexadecimal. Handed over unchanged.
    static constexpr const char* typeCodeText =
        "22b6c5d13d74f852d550cdbfa69da5dc020203220304f4c562e454f4d2e5368617265644164617074657232326"
        "236"
        "633564313364373466383532643535306364626661363964613564632;";

    explicit SharedAdapterFactory(OLVSmartPointer<OLVIServicePublisherInterface>& publisher);
    ~SharedAdapterFactory() override;

    std::string getServiceName() override;
    // A new SharedAdapterTie, handed to the kernel without a reference.
    OLVIServiceAccess* createServiceAccess(OLVIFactoryAccess* factoryAccess) override;
    // "MajorVersion" and "MinorVersion" as in the version facts; any other key gives "".
    std::string getVersion(std::string key) override;
};

} // namespace OLV::EOM::generated
