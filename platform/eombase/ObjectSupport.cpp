/*
 * Ties object-model objects to their stored objects and maintains the dependency graph between
 * stored objects. checkWritable refuses a write before it happens; afterWrite then carries the
 * change along the downstream lists and turns up-to-date objects stale. The graph lives in GUID
 * lists on the stored objects, upstream and downstream, and detachFromGraph clears an object's
 * edges from both ends. Apart from that, a process-wide table counts the wrappers of unowned
 * cores, and small service objects present change entries and containers through interfaces.
 */
#include "ObjectSupport.h"

#include "olv/kernel/ServiceAccess.h"
#include "olv/pfw/Guid.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace OLV::EOM::ObjectSupport {

using namespace BaseInternal;

namespace {

class ChangeEntry final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                                IEOMChangeEntryInterface> {
public:
    ChangeEntry(std::uint64_t revision, const GUIDDATA& object, const UnicodeString& description)
        : OLVServiceJoin(nullptr, false), revision_(revision), object_(object),
          description_(description) {}

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        // The cast must come before the conversion to void*: with several bases, the interface
        // part need not start at the object's own address.
        if (out && id == IEOMChangeEntryInterface::iid) {
            *out = static_cast<IEOMChangeEntryInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "OLV.EOM.EOMBase:ChangeEntry"; }

    std::uint64_t getRevision() override { return revision_; }
    GUIDDATA getObjectGUID() override { return object_; }
    UnicodeString getDescription() override { return description_; }

private:
    const std::uint64_t revision_;
    const GUIDDATA object_;
    const UnicodeString description_;
};

// Lends IContainerInterface to a stored container that does not offer it itself; requests for
// interfaces other than the view's own two are passed on to the container.
class ContainerView final
    : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8, IContainerInterface> {
public:
    explicit ContainerView(StoredObject container)
        : OLVServiceJoin(nullptr, false), container_(std::move(container)) {}

    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (out && (id == IContainerInterface::iid || id == OLVIServiceInterface::iid)) {
            *out = static_cast<IContainerInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return container_->getInterface(id, out);
    }
    std::string getServiceName() override { return "OLV.EOM.EOMBase:ContainerView"; }

    OLVResult_24_8 getContainerName(UnicodeString& name) override {
        return container_->getObjectName(name);
    }

private:
    StoredObject container_;
};

// Counts per address, guarded by the mutex. The pointers serve as keys and are not dereferenced,
// and the table does not keep the objects alive.
struct UnownedCores {
    std::mutex mutex;
    std::map<const IDynamicPersistentObjectInterface*, int> wrappers;
};

UnownedCores& unownedCores() {
    static UnownedCores cores;
    return cores;
}

// An object without a state entry counts as up to date, so a state need not be stored for it.
std::int64_t stateOf(const StoredObject& stored) {
    return ObjectData::getInt64(stored, ObjectData::Names::state,
                                static_cast<std::int64_t>(EOMObjectState::UpToDate));
}

// Marks `start`'s downstream objects stale, following the edges once each; broken objects
// stay broken.
void markDownstreamStale(const StoredObject& start) {
    // Seeding with the start's own GUID keeps a cycle from marking the start itself.
    std::set<GUIDDATA> seen{start->guid()};
    std::deque<GUIDDATA> pending;
    for (const GUIDDATA& guid : ObjectData::getGuids(start, ObjectData::Names::downstream))
        pending.push_back(guid);
    while (!pending.empty()) {
        const GUIDDATA guid = pending.front();
        pending.pop_front();
        // With edges A to B, A to C, B to D and C to D, D is queued twice; the second time insert
        // reports it as seen and it is skipped. This also ends the walk on cycles.
        if (!seen.insert(guid).second)
            continue;
        StoredObject next = findInModel(start, guid);
        if (next.isNull())
            continue;
        if (stateOf(next) == static_cast<std::int64_t>(EOMObjectState::UpToDate))
            ObjectData::setInt64(next, ObjectData::Names::state,
                                 static_cast<std::int64_t>(EOMObjectState::Stale));
        // Done whatever the state was, so the walk goes on past objects that are already stale or
        // broken.
        for (const GUIDDATA& further : ObjectData::getGuids(next, ObjectData::Names::downstream))
            pending.push_back(further);
    }
}

} // namespace

std::string describe(const StoredObject& stored) {
    if (stored.isNull())
        return "(none)";
    const UnicodeString name = stored->name();
    return name.isEmpty() ? PersistenceFW::CAEData::guidToString(stored->guid()) : quoted(name);
}

StoredObject storedOf(const OLVSmartPointer<IEOMObjectInterface>& object) {
    if (object.isNull())
        return {};
    StoredObject stored;
    narrow(stored, object->getDynObject(), false);
    if (stored.isNull())
        raise(InvalidArgument, "The object " + quoted(object->getName()) +
                                   " has no stored object of this model store");
    return stored;
}

OLVSmartPointer<IEOMObjectInterface>
wrap(const OLVSmartPointer<IEOMObjectManagerInterface>& manager, const StoredObject& stored) {
    if (stored.isNull())
        return {};
    // The live wrapper comes first so that a second object-model object is not made for the same
    // stored one; the manager matters only when there is none.
    if (OLVSmartPointer<IEOMObjectInterface> live = stored->liveWrapper(); !live.isNull())
        return live;
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    if (!manager.isNull())
        factory = manager->getObjectFactory();
    if (factory.isNull())
        raise(NotFound,
              "The stored object " + describe(stored) + " of type " + quoted(stored->typeName()) +
                  " has no object-model object, and no object factory is at hand to make one");
    OLVSmartPointer<IPersistentObjectInterface> persistent(stored.get());
    return narrowTo<IEOMObjectInterface>(factory->wrapStoredObject(persistent));
}

StoredObject findInModel(const StoredObject& near, const GUIDDATA& guid) {
    if (guid.isNull())
        return {};
    OLVSmartPointer<IEOMModelInterface> model = near->model();
    return model.isNull() ? StoredObject() : model->findObjectByGUID(guid);
}

void propagateChange(const StoredObject& stored) {
    // setGuids removes an empty list, so the presence of the entry alone tells that there are
    // dependents, and an object without them costs one lookup.
    if (ObjectData::find(stored, ObjectData::Names::downstream))
        markDownstreamStale(stored);
}

// For edges A to B to C, detaching B removes B from A's downstream list and from C's upstream
// list. With breakDependents, C becomes broken and objects below C keep their state; without it, C
// and what follows it go stale where they were up to date.
void detachFromGraph(const StoredObject& stored, bool breakDependents) {
    const GUIDDATA self = stored->guid();
    // Must run before the edges are cut, since the walk starts from this object's downstream list.
    if (!breakDependents)
        markDownstreamStale(stored);
    // getGuids returns a copy of the list, so changing attributes inside the loop does not disturb
    // the iteration.
    for (const GUIDDATA& guid : ObjectData::getGuids(stored, ObjectData::Names::downstream)) {
        StoredObject next = findInModel(stored, guid);
        if (next.isNull())
            continue;
        ObjectData::removeGuid(next, ObjectData::Names::upstream, self);
        if (breakDependents)
            ObjectData::setInt64(next, ObjectData::Names::state,
                                 static_cast<std::int64_t>(EOMObjectState::Broken));
    }
    for (const GUIDDATA& guid : ObjectData::getGuids(stored, ObjectData::Names::upstream))
        if (StoredObject previous = findInModel(stored, guid); !previous.isNull())
            ObjectData::removeGuid(previous, ObjectData::Names::downstream, self);
    ObjectData::setGuids(stored, ObjectData::Names::downstream, {});
    ObjectData::setGuids(stored, ObjectData::Names::upstream, {});
}

void refuseIfReadOnly(const EOMObject& object, const std::string& what) {
    if (const auto* dynamic = dynamic_cast<const EOMDynamicObject*>(&object);
        dynamic && dynamic->isReadOnly())
        raise(ReadOnlyObject, "The object " + describe(object.getStoredObject()) +
                                  " is read-only: " + what + " cannot be written");
}

namespace {
void refuseReservedName(const UnicodeString& attribute) {
    if (StoreAccess::isReservedAttributeName(attribute))
        raise(InvalidArgument,
              "The attribute name " + quoted(attribute) + " is reserved for the object model");
}
} // namespace

// The message is only made when the write is refused: writes are frequent, refusals rare.
void checkWritable(const EOMObject& object, const UnicodeString& attribute) {
    if (const auto* dynamic = dynamic_cast<const EOMDynamicObject*>(&object)) {
        checkWritable(*dynamic, attribute);
        return;
    }
    refuseReservedName(attribute);
}

void checkWritable(const EOMDynamicObject& object, const UnicodeString& attribute) {
    refuseReservedName(attribute);
    // refuseIfReadOnly tests again, but its text argument is built before the call, hence the test
    // here.
    if (object.isReadOnly())
        refuseIfReadOnly(object, "the attribute " + quoted(attribute));
}

void afterWrite(const EOMObject& object) {
    const auto* dynamic = dynamic_cast<const EOMDynamicObject*>(&object);
    // An object that is not an EOMDynamicObject has no tracking switch to consult here and always
    // propagates.
    if (!dynamic || dynamic->isDependencyTracking())
        propagateChange(object.getStoredObject());
}

void afterWrite(const EOMDynamicObject& object) {
    if (object.isDependencyTracking())
        propagateChange(object.getStoredObject());
}

void raiseKindMismatch(const StoredObject& stored, const UnicodeString& name,
                       PersistenceFW::CAEData::AttributeKind storedKind, const char* asked) {
    raise(AttributeKindMismatch,
          "The attribute " + quoted(name) + " of " + describe(stored) + " is stored as " +
              PersistenceFW::CAEData::attributeKindName(storedKind) + ", not as " + asked);
}

void registerUnownedCore(const IDynamicPersistentObjectInterface* stored) {
    auto& cores = unownedCores();
    std::lock_guard lock(cores.mutex);
    // The subscript starts a new counter at zero. Two registrations and one removal leave 1, and
    // the core still counts as unowned.
    ++cores.wrappers[stored];
}

void unregisterUnownedCore(const IDynamicPersistentObjectInterface* stored) {
    auto& cores = unownedCores();
    std::lock_guard lock(cores.mutex);
    // An unknown address is ignored. The entry must go at zero because isUnownedCore tests only
    // whether the key exists, and a new object could later get the same address.
    if (auto found = cores.wrappers.find(stored);
        found != cores.wrappers.end() && --found->second == 0)
        cores.wrappers.erase(found);
}

bool isUnownedCore(const IDynamicPersistentObjectInterface* stored) {
    auto& cores = unownedCores();
    std::lock_guard lock(cores.mutex);
    return cores.wrappers.contains(stored);
}

OLVSmartPointer<IContainerInterface> containerInterfaceOf(const StoredObject& container) {
    if (container.isNull())
        return {};
    OLVSmartPointer<IContainerInterface> own;
    narrow(own, container, false);
    if (!own.isNull())
        return own;
    // Each call that gets here makes a new view, so two results for the same container can be
    // different pointers.
    return OLVSmartPointer<IContainerInterface>(new ContainerView(container));
}

OLVSmartPointer<IEOMChangeEntryInterface>
makeChangeEntry(std::uint64_t revision, const GUIDDATA& object, const UnicodeString& description) {
    return OLVSmartPointer<IEOMChangeEntryInterface>(
        new ChangeEntry(revision, object, description));
}

} // namespace OLV::EOM::ObjectSupport
