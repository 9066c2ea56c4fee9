// The kernel log, the records of what components ask of the kernel, and instance ids.
#include "olv/kernel/Kernel.h"

#include "KernelInternal.h"

#include <mutex>

namespace OLV {
namespace {

// The mutex guards the lines, and every access below takes it first.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
};

// One mutex covers all four lists, so reset() empties them in a single step that no reader or
// writer can see half done.
struct RecordState {
    std::mutex mutex;
    std::vector<KernelRecords::ServiceRequest> serviceRequests;
    std::vector<std::string> trackedObjects;
    std::vector<KernelRecords::CreatorEvent> creatorEvents;
    std::vector<KernelRecords::TypeCodeInit> typeCodeInits;
};

LogState& logState() {
    return KernelInternal::leakedInstance<LogState>();
}
RecordState& records() {
    return KernelInternal::leakedInstance<RecordState>();
}

// The return value is copied before the guard is destroyed, so the caller gets a snapshot taken
// entirely under the lock. Pass only lists that live in records(), since that is the mutex taken
// here.
template <class T> std::vector<T> copyOf(const std::vector<T>& list) {
    std::lock_guard lock(records().mutex);
    return list;
}

// The entry comes by value, so copying a caller's data happens before the lock and only the move
// into the list happens under it.
template <class T> void append(std::vector<T>& list, T entry) {
    std::lock_guard lock(records().mutex);
    list.push_back(std::move(entry));
}

} // namespace

// Ids start at 1 and rise by one per call from any thread. Relaxed order is enough because only
// uniqueness matters, and no other data is published through the counter.
std::int64_t KernelInternal::nextInstanceId() noexcept {
    static std::atomic<std::int64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void KernelLog::write(const std::string& line) {
    auto& log = logState();
    std::lock_guard lock(log.mutex);
    log.lines.push_back(line);
}

std::vector<std::string> KernelLog::lines() {
    auto& log = logState();
    std::lock_guard lock(log.mutex);
    return log.lines;
}

void KernelLog::clear() {
    auto& log = logState();
    std::lock_guard lock(log.mutex);
    log.lines.clear();
}

std::vector<KernelRecords::ServiceRequest> KernelRecords::serviceRequests() {
    return copyOf(records().serviceRequests);
}
std::vector<std::string> KernelRecords::trackedObjects() {
    return copyOf(records().trackedObjects);
}
std::vector<KernelRecords::CreatorEvent> KernelRecords::creatorEvents() {
    return copyOf(records().creatorEvents);
}
std::vector<KernelRecords::TypeCodeInit> KernelRecords::typeCodeInits() {
    return copyOf(records().typeCodeInits);
}

// Locks directly and calls neither copyOf nor append: both take this same non-recursive mutex and
// would deadlock.
void KernelRecords::reset() {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    r.serviceRequests.clear();
    r.trackedObjects.clear();
    r.creatorEvents.clear();
    r.typeCodeInits.clear();
}

void KernelRecords::recordServiceRequest(ServiceRequest request) {
    append(records().serviceRequests, std::move(request));
}
void KernelRecords::recordTrackObject(const std::string& serviceName) {
    append(records().trackedObjects, serviceName);
}
void KernelRecords::recordCreatorEvent(CreatorEvent event) {
    append(records().creatorEvents, std::move(event));
}
void KernelRecords::recordTypeCodeInit(TypeCodeInit init) {
    append(records().typeCodeInits, init);
}

} // namespace OLV
