/*
 * Finds or makes the one shared state of a kernel and fills it with the core's own managers.
 * forFactoryAccess runs for each service object made through the public CoreService constructor,
 * so makeOwnManagers has to be repeatable. Its mutex lets one caller build while others wait and
 * then find the work done, and the two accessors read under the same mutex.
 */
#include "CoreState.h"

#include "CoreObjects.h"
#include "CoreService.h"
#include "CoreSupport.h"

namespace OLV::EOM::Core {
namespace {

constexpr const char* stateKey = "OLV.EOM.EOMCore.state";

} // namespace

std::shared_ptr<CoreState> CoreState::forFactoryAccess(OLVIFactoryAccess* access) {
    Kernel* kernel = access ? access->getKernel() : nullptr;
    if (!kernel)
        throwKernelShutDown();
    // The cast back from void is unchecked, so nothing but a CoreState may be stored under this
    // key.
    auto state = std::static_pointer_cast<CoreState>(kernel->extension(
        stateKey, [] { return std::static_pointer_cast<void>(std::make_shared<CoreState>()); }));
    if (!state) // the kernel is shutting down and makes no more extensions
        throwKernelShutDown();
    // Made outside the kernel's extension call: making service objects reaches the kernel too.
    state->makeOwnManagers(access);
    return state;
}

void CoreState::makeOwnManagers(OLVIFactoryAccess* access) {
    std::lock_guard lock(managersMutex_);
    // Serves as the done mark because geometryManager_ is assigned last: if a step below throws,
    // it stays empty and the next call starts again.
    if (!geometryManager_.isNull())
        return;
    const auto factory =
        narrowTo<IEOMObjectFactoryInterface>(CoreService::createOwn(access, weak_from_this()));
    auto geometry =
        narrowTo<IEOMObjectManagerInterface>(CoreManagerTie<GeometryType>::create(access, factory));
    auto meshBody =
        narrowTo<IEOMObjectManagerInterface>(CoreManagerTie<MeshBodyType>::create(access, factory));
    registry_.add(geometry->getObjectTypeName(), geometry);
    registry_.add(meshBody->getObjectTypeName(), meshBody);
    meshBodyManager_ = std::move(meshBody);
    geometryManager_ = std::move(geometry);
}

OLVSmartPointer<IEOMObjectManagerInterface> CoreState::geometryManager() {
    std::lock_guard lock(managersMutex_);
    return geometryManager_;
}

OLVSmartPointer<IEOMObjectManagerInterface> CoreState::meshBodyManager() {
    std::lock_guard lock(managersMutex_);
    return meshBodyManager_;
}

} // namespace OLV::EOM::Core
