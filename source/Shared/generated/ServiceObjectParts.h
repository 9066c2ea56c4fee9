// The interface parts that every service object of the component carries unchanged: the type
// provider (the component's list of type codes) and the service information (the version
// facts). Positions 0 to 4 are the service object's own.
#pragma once

#include "olv/kernel/ServiceInterfaces.h"

#include <string>

namespace OLV::EOM::generated {

class TypeProviderPart : public Framework::Scripting::OLVITypeProviderInterface {
public:
    void getTypes(OLVSequence<OLVTypeCode_24_8>& types) override;

protected:
    ~TypeProviderPart() = default;
};

// Every operation delivers the version fact of its key, as OLV_Comp_Info does, and succeeds.
class ServiceInfoPart : public OLVIServiceInfoInterface {
public:
    OLVResult_24_8 getServiceInfo(const std::string& key, std::string& value) override;
    OLVResult_24_8 getMajorVersion(std::string& value) override;
    OLVResult_24_8 getMinorVersion(std::string& value) override;
    OLVResult_24_8 getBuildNumber(std::string& value) override;
    OLVResult_24_8 getKernelMajorVersion(std::string& value) override;
    OLVResult_24_8 getKernelMinorVersion(std::string& value) override;
    OLVResult_24_8 getBuildDate(std::string& value) override;
    OLVResult_24_8 getBuildTime(std::string& value) override;
    OLVResult_24_8 getPlatform(std::string& value) override;
    OLVResult_24_8 getComponentName(std::string& value) override;

protected:
    ~ServiceInfoPart() = default;
};

} // namespace OLV::EOM::generated
