/*
 * Answers requests for the component's type codes and version facts. The named getters differ only
 * in the fixed key they hand to deliver, which looks the fact up and writes it to the caller's
 * string. No state is kept here, so calls may come in any order.
 */
#include "ServiceObjectParts.h"

#include "NameConstants.h"
#include "VersionFacts.h"
#include "generated/TypeCodes.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {
namespace {

OLVResult_24_8 deliver(std::string_view key, std::string& value) {
    value = versionFact(key);
    return OLVResult_24_8();
}

} // namespace

void TypeProviderPart::getTypes(OLVSequence<OLVTypeCode_24_8>& types) {
    fillTypeList(types);
}

// The caller's key goes to the lookup unchecked and unchanged.
OLVResult_24_8 ServiceInfoPart::getServiceInfo(const std::string& key, std::string& value) {
    return deliver(key, value);
}
OLVResult_24_8 ServiceInfoPart::getMajorVersion(std::string& value) {
    return deliver("MajorVersion", value);
}
OLVResult_24_8 ServiceInfoPart::getMinorVersion(std::string& value) {
    return deliver("MinorVersion", value);
}
OLVResult_24_8 ServiceInfoPart::getBuildNumber(std::string& value) {
    return deliver("BuildNumber", value);
}
OLVResult_24_8 ServiceInfoPart::getKernelMajorVersion(std::string& value) {
    return deliver("KernelMajorVersion", value);
}
OLVResult_24_8 ServiceInfoPart::getKernelMinorVersion(std::string& value) {
    return deliver("KernelMinorVersion", value);
}
OLVResult_24_8 ServiceInfoPart::getBuildDate(std::string& value) {
    return deliver("BuildDate", value);
}
OLVResult_24_8 ServiceInfoPart::getBuildTime(std::string& value) {
    return deliver("BuildTime", value);
}
OLVResult_24_8 ServiceInfoPart::getPlatform(std::string& value) {
    return deliver("Platform", value);
}
// The key here is "Name", not "ComponentName", so getServiceInfo("Name", value) gives the same
// text as this call.
OLVResult_24_8 ServiceInfoPart::getComponentName(std::string& value) {
    return deliver("Name", value);
}

} // namespace OLV::EOM::generated
