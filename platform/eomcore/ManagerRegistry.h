// ManagerRegistry: the managers of one kernel by stored type name, held weakly.
//
// Each registration keeps the manager's weak reference, so the registry never keeps a manager
// (or the object service behind it) alive. The newest live registration of a type serves it;
// when it is unregistered or its manager goes, the one before serves again.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ServiceInterfaces.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace OLV::EOM::Core {

class ManagerRegistry {
public:
    // Raises EOMException for an empty type name or manager, or a manager without weak
    // references.
    void add(const UnicodeString& typeName,
             const OLVSmartPointer<IEOMObjectManagerInterface>& manager);
    // Takes back the newest registration of `manager` for the type; nothing when there is none.
    void remove(const UnicodeString& typeName,
                const OLVSmartPointer<IEOMObjectManagerInterface>& manager);
    // The manager that serves the type, or empty.
    OLVSmartPointer<IEOMObjectManagerInterface> find(const UnicodeString& typeName);

private:
    struct Entry {
        std::int64_t instanceId; // identifies the manager without holding it
        OLVSmartPointer<OLVIWeakReferenceInterface> manager;
    };

    std::mutex mutex_;
    std::map<UnicodeString, std::vector<Entry>> entries_;
};

} // namespace OLV::EOM::Core
