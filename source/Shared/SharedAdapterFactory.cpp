/*
 * Gives the kernel base the component's name and versions from the version facts, then answers its
 * requests for the service name, a version or a new service access object.
 */
#include "SharedAdapterFactory.h"

#include "NameConstants.h"
#include "VersionFacts.h"
#include "generated/SharedAdapterTie.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

SharedAdapterFactory::SharedAdapterFactory(
    OLVSmartPointer<OLVIServicePublisherInterface>& publisher)
    : OLVFactory_24_8(publisher, versionFact("Name"), true, versionFact("MajorVersion"),
                      versionFact("MinorVersion"), typeCodeText) {}

SharedAdapterFactory::~SharedAdapterFactory() = default;

std::string SharedAdapterFactory::getServiceName() {
    return "OLV.EOM.SharedAdapter:SharedAdapterFactory";
}

OLVIServiceAccess* SharedAdapterFactory::createServiceAccess(OLVIFactoryAccess* factoryAccess) {
    // A throwing construction frees the object's memory and passes the exception on.
    return (new SharedAdapterTie(factoryAccess))->primaryInterface();
}

std::string SharedAdapterFactory::getVersion(std::string key) {
    // Only these two keys reach the version facts. "BuildDate", for example, has an entry there
    // but still gives an empty string here.
    if (key == "MajorVersion" || key == "MinorVersion")
        return versionFact(key);
    return std::string();
}

} // namespace OLV::EOM::generated
