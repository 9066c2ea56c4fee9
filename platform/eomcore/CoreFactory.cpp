#include "CoreFactory.h"

#include "CoreService.h"
#include "VersionFacts.h"

#include "olv/eom/core/CoreVocabulary.h"

#include <string_view>

namespace OLV::EOM::Core {
namespace {

// The identifier of the factory's type code, as 32 lowercase hexadecimal digits.
constexpr std::string_view factoryTypeId = "71729a8275d14977a6aaab93e2b910e5";

std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xf]);
    }
    return hex;
}

// The kernel keeps the text without reading it; it has the framework's usual layout: the
// identifier, the type digits, the service name and the identifier's text in hexadecimal, and
// the closing "2;".
std::string factoryTypeCodeText() {
    return std::string(factoryTypeId) + "02020322030" + hexOf(coreServiceName) +
           hexOf(factoryTypeId) + "2;";
}

} // namespace

CoreFactory::CoreFactory(OLVSmartPointer<OLVIServicePublisherInterface>& publisher)
    : OLVFactory_24_8(publisher, coreServiceName, true, Core::majorVersion, Core::minorVersion,
                      factoryTypeCodeText()) {}

OLVIServiceAccess* CoreFactory::createServiceAccess(OLVIFactoryAccess* access) {
    return new CoreService(access);
}

std::string CoreFactory::getVersion(std::string key) {
    return key == "MajorVersion" || key == "MinorVersion" ? versionFact(key) : std::string();
}

} // namespace OLV::EOM::Core
