#include "olv/eom/EOMObjectService.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/kernel/Kernel.h"

#include <utility>

namespace OLV::EOM {
namespace {

// The core's manager registry behind a manager's object factory, or empty when the manager has
// no factory or the factory keeps no registry.
OLVSmartPointer<IEOMManagerRegistryInterface>
registryOf(const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    OLVSmartPointer<IEOMManagerRegistryInterface> registry;
    narrow(registry, manager->getObjectFactory(), false);
    return registry;
}

} // namespace

EOMObjectService::EOMObjectService(OLVIServiceAccess* serviceAccess)
    : serviceAccess_(serviceAccess) {}

// A destructor must not throw: a registry that fails to let a manager go is reported in the
// kernel log, and the managers are released all the same.
EOMObjectService::~EOMObjectService() {
    try {
        (void)EOMObjectService::cleanup();
    } catch (const OLVException_24& e) {
        KernelLog::write("An object service could not unregister its managers: " + e.what());
    } catch (const std::exception& e) {
        KernelLog::write(std::string("An object service could not unregister its managers: ") +
                         e.what());
    }
}

void EOMObjectService::setFallbackFactory(
    const OLVSmartPointer<IEOMObjectFactoryInterface>& factory) {
    std::lock_guard lock(mutex_);
    fallback_ = factory;
}

OLVSequence<UnicodeString> EOMObjectService::getAdaptedTypes() {
    std::lock_guard lock(mutex_);
    OLVSequence<UnicodeString> types;
    for (const Entry& entry : managers_)
        types.push_back(entry.typeName);
    return types;
}

OLVSmartPointer<IEOMObjectManagerInterface>
EOMObjectService::getManager(const UnicodeString& typeName) {
    OLVSmartPointer<IEOMObjectFactoryInterface> fallback;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : managers_)
            if (entry.typeName == typeName)
                return entry.manager;
        fallback = fallback_;
    }
    OLVSmartPointer<IEOMManagerRegistryInterface> registry;
    narrow(registry, fallback, false);
    if (registry.isNull())
        return {};
    return registry->findManager(typeName);
}

void EOMObjectService::setDebug(std::int64_t level) {
    std::lock_guard lock(mutex_);
    debug_ = level;
}

std::int64_t EOMObjectService::getDebug(std::int64_t mask) {
    std::lock_guard lock(mutex_);
    return debug_ & mask;
}

OLVResult_24_8 EOMObjectService::cleanup() {
    std::vector<Entry> managers;
    {
        std::lock_guard lock(mutex_);
        managers.swap(managers_);
    }
    // Newest first, so that a type registered twice gets its older manager back in between.
    for (auto entry = managers.rbegin(); entry != managers.rend(); ++entry) {
        OLVSmartPointer<IEOMManagerRegistryInterface> registry = registryOf(entry->manager);
        if (!registry.isNull())
            registry->unregisterManager(entry->typeName, entry->manager);
    }
    return OLVResult_24_8();
}

std::size_t EOMObjectService::managerCount() const {
    std::lock_guard lock(mutex_);
    return managers_.size();
}

void EOMObjectService::addManager(const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    if (manager.isNull())
        throwEOMError(1, "An object service cannot add an empty manager");
    Entry entry{manager->getObjectTypeName(), manager};
    std::lock_guard lock(mutex_);
    // Room first, so that a manager the registry has taken is always kept here too.
    managers_.reserve(managers_.size() + 1);
    OLVSmartPointer<IEOMManagerRegistryInterface> registry = registryOf(manager);
    if (!registry.isNull())
        registry->registerManager(entry.typeName, manager);
    managers_.push_back(std::move(entry));
}

} // namespace OLV::EOM
