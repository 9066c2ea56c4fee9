/*
 * Keeps, for each stored type name, a stack of weakly held managers with the newest at the back.
 * Adding pushes, removing searches from the back, and finding drops dead entries from the back
 * until a manager answers. One mutex guards the map, and a type whose list runs empty is erased
 * from it.
 */
#include "ManagerRegistry.h"

#include "CoreSupport.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/core/CoreVocabulary.h"

#include <utility>

namespace OLV::EOM::Core {

void ManagerRegistry::add(const UnicodeString& typeName,
                          const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    if (typeName.isEmpty())
        throwEOMError(CoreError::InvalidArgument,
                      "A manager cannot be registered without a stored type name");
    if (manager.isNull())
        throwEOMError(CoreError::InvalidArgument,
                      "An empty manager cannot be registered for the stored type \"" +
                          narrowText(typeName) + "\"");
    // Built before locking because it calls into the manager and may throw. The same manager may
    // be added twice for a type and then needs two removals.
    Entry entry{manager->getInstanceID(),
                weakReferenceOf(manager, "the manager of \"" + narrowText(typeName) + "\"")};
    std::lock_guard lock(mutex_);
    entries_[typeName].push_back(std::move(entry));
}

void ManagerRegistry::remove(const UnicodeString& typeName,
                             const OLVSmartPointer<IEOMObjectManagerInterface>& manager) {
    if (manager.isNull())
        return;
    const std::int64_t id = manager->getInstanceID();
    OLVSmartPointer<OLVIWeakReferenceInterface> removed; // let go of after the lock
    std::lock_guard lock(mutex_);
    auto type = entries_.find(typeName);
    if (type == entries_.end())
        return;
    std::vector<Entry>& entries = type->second;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->instanceId == id) {
            removed = std::move(entry->manager);
            // base() of a reverse iterator points one past its element, hence the step: in [A, B,
            // C] with `entry` at B, entry.base() is C and std::next(entry).base() is B.
            entries.erase(std::next(entry).base());
            break;
        }
    }
    if (entries.empty())
        entries_.erase(type);
}

OLVSmartPointer<IEOMObjectManagerInterface> ManagerRegistry::find(const UnicodeString& typeName) {
    // Declared outside the locked block, like `gone`, so that both are released after the mutex; a
    // manager going away may call remove, which locks it again.
    OLVIService found;
    std::vector<Entry> gone; // registrations whose managers went without unregistering
    {
        std::lock_guard lock(mutex_);
        auto type = entries_.find(typeName);
        if (type == entries_.end())
            return {};
        std::vector<Entry>& entries = type->second;
        // With [A, B, C] where only A is alive, C and B are dropped and A is returned. A dead
        // entry beneath a live one is not noticed here and stays in the list.
        while (!entries.empty() && found.isNull()) {
            found = entries.back().manager->getService();
            if (found.isNull()) {
                gone.push_back(std::move(entries.back()));
                entries.pop_back();
            }
        }
        if (entries.empty())
            entries_.erase(type);
    }
    return narrowTo<IEOMObjectManagerInterface>(found);
}

} // namespace OLV::EOM::Core
