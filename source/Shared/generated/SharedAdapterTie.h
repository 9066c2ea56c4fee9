// SharedAdapterTie: the service object of the component's object service. The factory makes
// one for every request of "OLV.EOM.SharedAdapter"; its construction brings up a SharedAdapter
// of its own, which finds the object-model core and adds the four managers.
#pragma once

#include "generated/ServiceObjectParts.h"
#include "generated/SharedAdapterCommon.h"

#include <memory>
#include <string>

namespace OLV::EOM {
class SharedAdapter;
}

namespace OLV::EOM::generated {

class SharedAdapterTie final
    : public OLVServiceJoin<OLVServiceAccess_24_8, SharedAdapterCommon, TypeProviderPart,
                            IEOMObjectServiceInterface, Framework::OLVIObjectCleanupInterface,
                            ServiceInfoPart> {
public:
    // Raises what the object service's construction raises; nothing is left behind then.
    explicit SharedAdapterTie(OLVIFactoryAccess* factoryAccess);
    ~SharedAdapterTie() override;

    std::int32_t getInterface(const OLVUUID& id, void** out) override;
    std::string getServiceName() override;
    void* getImplementation() override;

    void setFallbackFactory(const OLVSmartPointer<IEOMObjectFactoryInterface>& factory) override;
    OLVSequence<UnicodeString> getAdaptedTypes() override;
    OLVSmartPointer<IEOMObjectManagerInterface> getManager(const UnicodeString& typeName) override;
    void setDebug(std::int64_t level) override;
    std::int64_t getDebug(std::int64_t mask) override;

    OLVResult_24_8 cleanup() override;

private:
    std::unique_ptr<SharedAdapter> implementation_;
};

} // namespace OLV::EOM::generated
