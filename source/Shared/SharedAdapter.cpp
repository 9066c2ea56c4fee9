/*
 * Builds the object service in one pass: it takes the object factory from the core service, then
 * runs the creator table, giving each manager that same factory and adding it to the service. The
 * factory step has to come first because the creators receive it as their argument.
 */
#include "SharedAdapter.h"

#include "CreationInterface.h"
#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM {
namespace {

// The managers in the order they are added.
constexpr OLVIService (OLVISharedAdapterServiceAccess::*managerCreators[])(
    const OLVISharedAdapterServiceAccess::Factory&) = {
    &OLVISharedAdapterServiceAccess::createGeneralizedPointManager,
    &OLVISharedAdapterServiceAccess::createProfile1DManager,
    &OLVISharedAdapterServiceAccess::createProfile1DContainerManager,
    &OLVISharedAdapterServiceAccess::createRealRealTableManager,
};

} // namespace

SharedAdapter::SharedAdapter(OLVIServiceAccess* serviceAccess) : EOMObjectService(serviceAccess) {
    OLVISharedAdapterServiceAccess& creation = creationInterfaceOf(getServiceAccess());
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    {
        // The inner block ends the service handle's life as soon as the factory has been taken
        // from it.
        const OLVIService core = creation.getService("OLV.EOM.EOMCore", "");
        narrow(factory, core, true);
    }
    // An exception in any round leaves the constructor, so no service with only part of its
    // managers comes into use.
    for (const auto create : managerCreators) {
        OLVSmartPointer<IEOMObjectManagerInterface> manager;
        {
            const OLVIService made = (creation.*create)(factory);
            narrow(manager, made, true);
        }
        addManager(manager);
    }
}

SharedAdapter::~SharedAdapter() = default;

} // namespace OLV::EOM
