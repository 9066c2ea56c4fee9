// EOMObject: the dependency graph and generate, revisions and states, DOT export, change
// entries, timestamps, clone, repair and upgrade, remote data, cache data and printing.
//
// The graph: an edge from an object to a downstream object says that the downstream object is
// computed from it. Both ends keep the edge (by GUID), so either side reads it without a search.
// A change of an object's data makes everything downstream of it stale; generating brings stale
// objects up to date, upstream before downstream. Each object has an update mode: immediate
// objects are brought up to date by a generate of anything upstream of them, deferred ones only
// by their own generate, generateAsImmediate(true) or generateAll.
#include "olv/eom/EOMObject.h"

#include "ObjectSupport.h"
#include "olv/eom/StoreAccess.h"
#include "olv/kernel/Kernel.h"
#include "olv/pfw/Guid.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace OLV::EOM {

using PersistenceFW::CAEData::AttributeEntry;
using PersistenceFW::CAEData::attributeKindName;
using PersistenceFW::CAEData::AttributeValue;
using PersistenceFW::CAEData::guidToString;
using PersistenceFW::CAEData::kindOf;
using PersistenceFW::CAEData::ObjectReference;
using namespace BaseInternal;
using namespace ObjectSupport;
namespace Names = ObjectData::Names;

namespace {

constexpr std::int64_t upToDate = static_cast<std::int64_t>(EOMObjectState::UpToDate);
constexpr std::int64_t stale = static_cast<std::int64_t>(EOMObjectState::Stale);
constexpr std::int64_t broken = static_cast<std::int64_t>(EOMObjectState::Broken);

std::int64_t stateOf(const StoredObject& stored) {
    return ObjectData::getInt64(stored, Names::state, upToDate);
}
void setState(const StoredObject& stored, std::int64_t state) {
    if (stateOf(stored) != state)
        ObjectData::setInt64(stored, Names::state, state);
}
bool isDeferred(const StoredObject& stored) {
    return ObjectData::getInt64(stored, Names::updateMode, 0) ==
           static_cast<std::int64_t>(EOMObjectUpdateMode::Deferred);
}

// The models in a generate, for isInGenerate; a generate inside a generate of the same model
// counts twice.
struct GeneratingModels {
    std::mutex mutex;
    std::map<const void*, int> depth;
};

GeneratingModels& generatingModels() {
    static GeneratingModels models;
    return models;
}

class GenerateScope {
public:
    explicit GenerateScope(const void* model) : model_(model) {
        auto& models = generatingModels();
        std::lock_guard lock(models.mutex);
        ++models.depth[model_];
    }
    GenerateScope(const GenerateScope&) = delete;
    GenerateScope& operator=(const GenerateScope&) = delete;
    ~GenerateScope() {
        auto& models = generatingModels();
        std::lock_guard lock(models.mutex);
        if (--models.depth[model_] == 0)
            models.depth.erase(model_);
    }

private:
    const void* model_;
};

bool isGenerating(const void* model) {
    auto& models = generatingModels();
    std::lock_guard lock(models.mutex);
    return models.depth.contains(model);
}

// The objects of a graph search, by GUID; GUIDs of objects that are not in the model are left
// out.
using ObjectsByGuid = std::map<GUIDDATA, StoredObject>;

std::vector<GUIDDATA> downstreamOf(const StoredObject& stored) {
    return ObjectData::getGuids(stored, Names::downstream);
}
std::vector<GUIDDATA> upstreamOf(const StoredObject& stored) {
    return ObjectData::getGuids(stored, Names::upstream);
}

// Everything reachable from `start` along downstream edges (with upstream ones too when
// `bothWays`), `start` included.
ObjectsByGuid reachable(const StoredObject& start, bool bothWays) {
    ObjectsByGuid found{{start->guid(), start}};
    std::deque<StoredObject> pending{start};
    while (!pending.empty()) {
        StoredObject at = pending.front();
        pending.pop_front();
        std::vector<GUIDDATA> next = downstreamOf(at);
        if (bothWays) {
            std::vector<GUIDDATA> up = upstreamOf(at);
            next.insert(next.end(), up.begin(), up.end());
        }
        for (const GUIDDATA& guid : next) {
            if (found.contains(guid))
                continue;
            if (StoredObject object = findInModel(start, guid); !object.isNull()) {
                found.emplace(guid, object);
                pending.push_back(object);
            }
        }
    }
    return found;
}

// Raises EOMException naming the objects of the first cycle among `objects` (edges inside the
// set only); the search is iterative, so a long chain cannot exhaust the stack.
void refuseCycles(const ObjectsByGuid& objects) {
    enum class Mark { Fresh, Open, Done };
    std::map<GUIDDATA, Mark> marks;
    for (const auto& [guid, object] : objects)
        marks[guid] = Mark::Fresh;
    for (const auto& [root, rootObject] : objects) {
        if (marks[root] != Mark::Fresh)
            continue;
        struct Frame {
            GUIDDATA guid;
            std::vector<GUIDDATA> next;
            std::size_t position;
        };
        std::vector<Frame> path{{root, downstreamOf(rootObject), 0}};
        marks[root] = Mark::Open;
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.position == top.next.size()) {
                marks[top.guid] = Mark::Done;
                path.pop_back();
                continue;
            }
            const GUIDDATA next = top.next[top.position++];
            auto object = objects.find(next);
            if (object == objects.end())
                continue;
            if (marks[next] == Mark::Open) {
                std::string names;
                bool inCycle = false;
                for (const Frame& frame : path) {
                    inCycle = inCycle || frame.guid == next;
                    if (inCycle)
                        names += describe(objects.at(frame.guid)) + " -> ";
                }
                raise(DependencyCycle, "The dependency graph has a cycle: " + names +
                                           describe(object->second) + "; it cannot be generated");
            }
            if (marks[next] == Mark::Fresh) {
                marks[next] = Mark::Open;
                path.push_back({next, downstreamOf(object->second), 0});
            }
        }
    }
}

// `objects` ordered so that every object comes after the objects upstream of it in the set;
// ties by creation order. The set has no cycle (refuseCycles).
std::vector<StoredObject> dependencyOrder(const ObjectsByGuid& objects) {
    std::map<GUIDDATA, int> waiting;
    for (const auto& [guid, object] : objects)
        waiting[guid] = 0;
    for (const auto& [guid, object] : objects)
        for (const GUIDDATA& next : downstreamOf(object))
            if (waiting.contains(next))
                ++waiting[next];
    auto byCreation = [](const StoredObject& a, const StoredObject& b) {
        return StoreAccess::internalId(a) > StoreAccess::internalId(b);
    };
    std::vector<StoredObject> ready;
    for (const auto& [guid, count] : waiting)
        if (count == 0)
            ready.push_back(objects.at(guid));
    std::vector<StoredObject> order;
    while (!ready.empty()) {
        std::sort(ready.begin(), ready.end(), byCreation);
        StoredObject at = ready.back();
        ready.pop_back();
        order.push_back(at);
        for (const GUIDDATA& next : downstreamOf(at))
            if (auto found = waiting.find(next); found != waiting.end() && --found->second == 0)
                ready.push_back(objects.at(next));
    }
    return order;
}

struct GenerateRequest {
    bool all = false;             // every object of the model that is not up to date
    bool includeDeferred = false; // deferred downstream objects too
};

// Brings the requested objects up to date in dependency order. Each object first gets its setup
// call (its own updateCacheData, through its object interface, so that a type's rules run)
// unless objectOperationSetupCalls turned it off; it then becomes up to date, or broken when an
// object upstream of it is broken. The counts of the state changes are kept with the model.
void runGenerate(EOMObject& self, const GenerateRequest& request) {
    const StoredObject& start = self.getStoredObject();
    OLVSmartPointer<IEOMModelInterface> model = start->model();
    ObjectsByGuid graph;
    ObjectsByGuid selected;
    if (request.all) {
        for (const auto& object : model->getAllObjects()) {
            graph.emplace(object->guid(), object);
            if (stateOf(object) != upToDate)
                selected.emplace(object->guid(), object);
        }
    } else {
        graph = reachable(start, false);
        selected.emplace(start->guid(), start);
        std::deque<StoredObject> pending{start};
        while (!pending.empty()) {
            StoredObject at = pending.front();
            pending.pop_front();
            for (const GUIDDATA& guid : downstreamOf(at)) {
                auto object = graph.find(guid);
                if (object == graph.end() || selected.contains(guid) ||
                    stateOf(object->second) == upToDate ||
                    (!request.includeDeferred && isDeferred(object->second)))
                    continue;
                selected.emplace(guid, object->second);
                pending.push_back(object->second);
            }
        }
    }
    refuseCycles(graph);

    std::map<GUIDDATA, std::int64_t> before;
    for (const auto& [guid, object] : graph)
        before[guid] = stateOf(object);
    {
        GenerateScope scope(model.get());
        for (const StoredObject& object : dependencyOrder(selected)) {
            if (ObjectData::getInt64(object, Names::setupCalls, 1) != 0)
                wrap(self.getManager(), object)->updateCacheData();
            bool upstreamBroken = false;
            for (const GUIDDATA& guid : upstreamOf(object))
                if (StoredObject up = findInModel(object, guid);
                    !up.isNull() && stateOf(up) == broken)
                    upstreamBroken = true;
            const std::uint64_t revision = model->getRevision();
            setState(object, upstreamBroken ? broken : upToDate);
            ObjectData::setInt64(object, Names::lastUpdateRevision,
                                 static_cast<std::int64_t>(revision));
        }
    }
    EOMObjectStateChanges changes;
    for (const auto& [guid, object] : graph) {
        const std::int64_t now = stateOf(object);
        if (now == before[guid])
            continue;
        (now == upToDate ? changes.becameUpToDate
         : now == stale  ? changes.becameStale
                         : changes.becameBroken) += 1;
    }
    ObjectData::setInt64s(model->getRootObject(), Names::generateCounts,
                          {changes.becameUpToDate, changes.becameStale, changes.becameBroken});
}

void addEdge(const StoredObject& from, const GUIDDATA& to) {
    if (to.isNull())
        raise(InvalidArgument, "A dependency of " + describe(from) + " needs a GUID");
    if (to == from->guid())
        raise(DependencyCycle, "The object " + describe(from) + " cannot depend on itself");
    ObjectData::addGuid(from, Names::downstream, to);
    if (StoredObject target = findInModel(from, to); !target.isNull()) {
        ObjectData::addGuid(target, Names::upstream, from->guid());
        if (stateOf(target) == upToDate)
            setState(target, stale);
    }
}

void removeEdge(const StoredObject& from, const GUIDDATA& to) {
    ObjectData::removeGuid(from, Names::downstream, to);
    if (StoredObject target = findInModel(from, to); !target.isNull())
        ObjectData::removeGuid(target, Names::upstream, from->guid());
}

GUIDSequence toSequence(const std::vector<GUIDDATA>& guids) {
    GUIDSequence sequence;
    sequence.elements() = guids;
    return sequence;
}

// Graphviz DOT text: a quoted ID with quotes and backslashes escaped; line ends become the
// label's "\n" and other control characters a blank.
std::string dotQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n' || c == '\r')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

std::string formatReal(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

template <class T> std::string formatArray(const T* values, std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            text += ", ";
        if constexpr (std::is_floating_point_v<T>)
            text += formatReal(values[i]);
        else
            text += std::to_string(values[i]);
    }
    return text + "]";
}

std::string formatAny(const OLVAny_24_8& any) {
    std::string text = OLVAny_24_8::kindName(any.kind());
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>)
                text += v ? " true" : " false";
            else if constexpr (std::is_integral_v<V>)
                text += " " + std::to_string(v);
            else if constexpr (std::is_same_v<V, double>)
                text += " " + formatReal(v);
            else if constexpr (std::is_same_v<V, std::string>)
                text += " \"" + v + "\"";
            else if constexpr (std::is_same_v<V, UnicodeString>)
                text += " " + quoted(v);
            else if constexpr (std::is_same_v<V, OLVSequence<std::int32_t>> ||
                               std::is_same_v<V, OLVSequence<std::int64_t>> ||
                               std::is_same_v<V, OLVSequence<double>>)
                text += " " + formatArray(v.size() ? &v[0] : nullptr, v.size());
            else if constexpr (std::is_same_v<V, OLVSequence<std::string>> ||
                               std::is_same_v<V, OLVSequence<UnicodeString>>)
                text += " (" + std::to_string(v.size()) + " texts)";
        },
        any.value());
    return text;
}

std::string formatValue(const AttributeValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return "(none)";
            else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<V, UnicodeString>)
                return quoted(v);
            else if constexpr (std::is_same_v<V, FloatValue>)
                return "(" + std::to_string(v.integerPart) + ", " + formatReal(v.realPart) + ")";
            else if constexpr (std::is_same_v<V, std::vector<FloatValue>>) {
                std::string text = "[";
                for (std::size_t i = 0; i < v.size(); ++i)
                    text += (i ? ", (" : "(") + std::to_string(v[i].integerPart) + ", " +
                            formatReal(v[i].realPart) + ")";
                return text + "]";
            } else if constexpr (std::is_same_v<V, ObjectReference>)
                return "-> " +
                       (v.target.isNull() ? std::string("(none)") : guidToString(v.target)) + " #" +
                       std::to_string(v.index);
            else if constexpr (std::is_same_v<V, OLVAny_24_8>)
                return formatAny(v);
            else
                return formatArray(v.data(), v.size());
        },
        value);
}

// A copy of a stored value that shares no array with it.
AttributeValue deepCopy(const AttributeValue& value) {
    return std::visit(
        [](const auto& v) -> AttributeValue {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, ArrayPtr1<std::int32_t>> ||
                          std::is_same_v<V, ArrayPtr1<std::uint32_t>> ||
                          std::is_same_v<V, ArrayPtr1<double>>)
                return v.copy();
            else
                return v;
        },
        value);
}

// The first name of the form setNameWithCount gives that no object of `typeName` under
// `parent` has.
UnicodeString freeName(const StoredObject& parent, const UnicodeString& typeName,
                       const UnicodeString& name) {
    UnicodeString candidate = name;
    for (std::uint64_t n = 1; !StoreAccess::findChild(parent, typeName, candidate).isNull(); ++n)
        candidate = name + u" (" + numberText(n) + u")";
    return candidate;
}

std::int64_t nowMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

OLVResult_24_8 failure(ErrorCode code, const std::string& text) {
    return OLVResult_24_8(code, text);
}

// The broken references a repair looks at: a reference attribute whose target GUID names no
// object of the model. Gives the reference, or nothing for a sound or empty one; a failing
// result for a name that is not a reference attribute.
OLVResult_24_8 readReference(const StoredObject& stored, const UnicodeString& name,
                             std::optional<ObjectReference>& broken) {
    AttributeValue value = stored->getAttributeValue(name);
    const auto* reference = std::get_if<ObjectReference>(&value);
    if (!reference)
        return failure(std::holds_alternative<std::monostate>(value) ? NotFound : TypeMismatch,
                       "The object " + describe(stored) + " has no reference attribute " +
                           quoted(name));
    if (!reference->target.isNull() && findInModel(stored, reference->target).isNull())
        broken = *reference;
    return OLVResult_24_8();
}

bool wasTracked(const StoredObject& stored, const UnicodeString& name,
                const ObjectReference& reference) {
    StoredObject target = findInModel(stored, reference.target);
    if (target.isNull())
        return true;
    for (const auto& referrer : StoreAccess::referrersOf(target, false))
        if (referrer.object->guid() == stored->guid() && referrer.attributeName == name)
            return referrer.backlink;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The dependency graph

void EOMObject::addDownstreamNode(const OLVSmartPointer<IEOMObjectInterface>& node) {
    if (node.isNull())
        raise(InvalidArgument, "addDownstreamNode was given no object");
    StoredObject target = storedOf(node);
    if (target->model() != stored_->model())
        raise(NotInSameModel,
              "The object " + describe(target) + " is not in the model of " + describe(stored_));
    addEdge(stored_, target->guid());
}

void EOMObject::addDownstreamNodes(const IEOMObjectSequence& nodes) {
    for (const auto& node : nodes)
        addDownstreamNode(node);
}

// A GUID that names no object of the model yet is kept as it is; the edge counts once that
// object exists.
void EOMObject::addDownstreamGUID(const GUIDDATA& guid) {
    addEdge(stored_, guid);
}

void EOMObject::addDownstreamGUIDs(const GUIDSequence& guids) {
    for (const GUIDDATA& guid : guids)
        addEdge(stored_, guid);
}

void EOMObject::removeDownstreamNode(const OLVSmartPointer<IEOMObjectInterface>& node) {
    if (!node.isNull())
        removeEdge(stored_, storedOf(node)->guid());
}

void EOMObject::removeDownstreamNodes(const IEOMObjectSequence& nodes) {
    for (const auto& node : nodes)
        removeDownstreamNode(node);
}

void EOMObject::removeDownstreamGUID(const GUIDDATA& guid) {
    removeEdge(stored_, guid);
}

void EOMObject::removeDownstreamGUIDs(const GUIDSequence& guids) {
    for (const GUIDDATA& guid : guids)
        removeEdge(stored_, guid);
}

GUIDSequence EOMObject::getUpstreamGUIDs() {
    return toSequence(upstreamOf(stored_));
}
GUIDSequence EOMObject::getDownstreamGUIDs() {
    return toSequence(downstreamOf(stored_));
}

// The model revision at which the object was last brought up to date (0: never).
std::uint64_t EOMObject::getLastUpdateRevision() {
    return static_cast<std::uint64_t>(ObjectData::getInt64(stored_, Names::lastUpdateRevision, 0));
}

void EOMObject::setLastUpdateRevision(std::uint64_t revision) {
    ObjectData::setInt64(stored_, Names::lastUpdateRevision, static_cast<std::int64_t>(revision));
}

std::uint64_t EOMObject::getCurrentRevision() {
    return stored_->model()->getRevision();
}

// The lowest last-update revision among the objects connected to this one in the graph.
std::uint64_t EOMObject::getLowestRevisionNumberInGraph() {
    std::uint64_t lowest = getLastUpdateRevision();
    for (const auto& [guid, object] : reachable(stored_, true))
        lowest = std::min(lowest, static_cast<std::uint64_t>(
                                      ObjectData::getInt64(object, Names::lastUpdateRevision, 0)));
    return lowest;
}

void EOMObject::setBrokenState() {
    setState(stored_, broken);
    propagateChange(stored_);
}

void EOMObject::setStaleState() {
    setState(stored_, stale);
    propagateChange(stored_);
}

void EOMObject::internal_setState(EOMObjectState state) {
    setState(stored_, static_cast<std::int64_t>(state));
}

void EOMObject::setDeferredUpdate() {
    ObjectData::setInt64(stored_, Names::updateMode,
                         static_cast<std::int64_t>(EOMObjectUpdateMode::Deferred));
}

void EOMObject::setImmediateUpdate() {
    stored_->removeAttribute(Names::updateMode);
}

EOMObjectUpdateMode EOMObject::getUpdateMode() {
    return isDeferred(stored_) ? EOMObjectUpdateMode::Deferred : EOMObjectUpdateMode::Immediate;
}

EOMObjectState EOMObject::getState() {
    return static_cast<EOMObjectState>(stateOf(stored_));
}

void EOMObject::generate() {
    runGenerate(*this, {});
}

void EOMObject::generateAsImmediate(bool immediate) {
    runGenerate(*this, {false, immediate});
}

void EOMObject::generateAll() {
    runGenerate(*this, {true, true});
}

bool EOMObject::isInGenerate() {
    return isGenerating(stored_->model().get());
}

// The state changes of the last generate in this object's model.
EOMObjectStateChanges EOMObject::getObjectStateChangesInGenerate() {
    const std::vector<std::int64_t> counts =
        ObjectData::getInt64s(stored_->model()->getRootObject(), Names::generateCounts);
    EOMObjectStateChanges changes;
    if (counts.size() == 3) {
        changes.becameUpToDate = static_cast<std::int32_t>(counts[0]);
        changes.becameStale = static_cast<std::int32_t>(counts[1]);
        changes.becameBroken = static_cast<std::int32_t>(counts[2]);
    }
    return changes;
}

// Turns the setup call that generate makes on this object (its updateCacheData) on or off.
void EOMObject::objectOperationSetupCalls(bool enable) {
    if (enable)
        stored_->removeAttribute(Names::setupCalls);
    else
        ObjectData::setInt64(stored_, Names::setupCalls, 0);
}

// The graph connected to this object as Graphviz DOT: one node per object (its GUID as the ID,
// its name as the label; a GUID of no object of the model is drawn dashed), one edge per
// dependency, upstream to downstream. With a file name the text is also written to that file.
UnicodeString EOMObject::exportToDOT(const UnicodeString& fileName) {
    const ObjectsByGuid graph = reachable(stored_, true);
    std::vector<StoredObject> nodes;
    for (const auto& [guid, object] : graph)
        nodes.push_back(object);
    std::sort(nodes.begin(), nodes.end(), [](const StoredObject& a, const StoredObject& b) {
        return StoreAccess::internalId(a) < StoreAccess::internalId(b);
    });
    std::string text = "digraph " + dotQuoted(narrowText(stored_->name())) + " {\n";
    std::set<GUIDDATA> missing;
    for (const StoredObject& node : nodes) {
        text += "  " + dotQuoted(guidToString(node->guid())) +
                " [label=" + dotQuoted(narrowText(node->name())) + "];\n";
        for (const GUIDDATA& next : downstreamOf(node))
            if (!graph.contains(next))
                missing.insert(next);
    }
    for (const GUIDDATA& guid : missing)
        text += "  " + dotQuoted(guidToString(guid)) + " [label=" + dotQuoted(guidToString(guid)) +
                ", style=dashed];\n";
    for (const StoredObject& node : nodes)
        for (const GUIDDATA& next : downstreamOf(node))
            text += "  " + dotQuoted(guidToString(node->guid())) + " -> " +
                    dotQuoted(guidToString(next)) + ";\n";
    text += "}\n";
    if (!fileName.isEmpty()) {
        const std::string path = narrowText(fileName);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file)
            raise(FileWriteFailed, "The DOT graph of " + describe(stored_) +
                                       " could not be written to the file \"" + path + "\"");
    }
    return UnicodeString::fromUTF8(text);
}

// One line per dependency of the connected graph ("A" -> "B"), or the object alone.
void EOMObject::printGraphWithNames() {
    const ObjectsByGuid graph = reachable(stored_, true);
    KernelLog::write("Dependency graph of " + describe(stored_) + ":");
    bool anyEdge = false;
    for (const auto& [guid, object] : graph)
        for (const GUIDDATA& next : downstreamOf(object)) {
            auto target = graph.find(next);
            KernelLog::write(
                "  " + describe(object) + " -> " +
                (target == graph.end() ? guidToString(next) : describe(target->second)));
            anyEdge = true;
        }
    if (!anyEdge)
        KernelLog::write("  " + describe(stored_) + " (no dependencies)");
}

// ---------------------------------------------------------------------------------------------
// Change entries

// The change entries recorded with this object whose revision lies in [fromRevision,
// toRevision], in the order they were added.
IEOMChangeEntrySequence EOMObject::getChanges(std::uint64_t fromRevision,
                                              std::uint64_t toRevision) {
    const std::vector<std::int64_t> revisions =
        ObjectData::getInt64s(stored_, Names::changeRevisions);
    const std::vector<GUIDDATA> objects = ObjectData::getGuids(stored_, Names::changeObjects);
    const std::vector<UnicodeString> descriptions =
        ObjectData::getTexts(stored_, Names::changeDescriptions);
    IEOMChangeEntrySequence changes;
    const std::size_t n = std::min({revisions.size(), objects.size(), descriptions.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const auto revision = static_cast<std::uint64_t>(revisions[i]);
        if (revision >= fromRevision && revision <= toRevision)
            changes.push_back(makeChangeEntry(revision, objects[i], descriptions[i]));
    }
    return changes;
}

void EOMObject::clearChanges(std::uint64_t fromRevision, std::uint64_t toRevision) {
    auto lock = StoreAccess::lockModelOf(stored_);
    std::vector<std::int64_t> revisions = ObjectData::getInt64s(stored_, Names::changeRevisions);
    std::vector<GUIDDATA> objects = ObjectData::getGuids(stored_, Names::changeObjects);
    std::vector<UnicodeString> descriptions =
        ObjectData::getTexts(stored_, Names::changeDescriptions);
    const std::size_t n = std::min({revisions.size(), objects.size(), descriptions.size()});
    std::vector<std::int64_t> keptRevisions;
    std::vector<GUIDDATA> keptObjects;
    std::vector<UnicodeString> keptDescriptions;
    for (std::size_t i = 0; i < n; ++i) {
        const auto revision = static_cast<std::uint64_t>(revisions[i]);
        if (revision >= fromRevision && revision <= toRevision)
            continue;
        keptRevisions.push_back(revisions[i]);
        keptObjects.push_back(objects[i]);
        keptDescriptions.push_back(descriptions[i]);
    }
    ObjectData::setInt64s(stored_, Names::changeRevisions, keptRevisions);
    ObjectData::setGuids(stored_, Names::changeObjects, keptObjects);
    ObjectData::setTexts(stored_, Names::changeDescriptions, keptDescriptions);
}

// Records the entry's revision, object GUID and description with this object.
void EOMObject::addChange(const OLVSmartPointer<IEOMChangeEntryInterface>& change) {
    auto lock = StoreAccess::lockModelOf(stored_);
    if (change.isNull())
        raise(InvalidArgument, "addChange was given no change entry");
    std::vector<std::int64_t> revisions = ObjectData::getInt64s(stored_, Names::changeRevisions);
    std::vector<GUIDDATA> objects = ObjectData::getGuids(stored_, Names::changeObjects);
    std::vector<UnicodeString> descriptions =
        ObjectData::getTexts(stored_, Names::changeDescriptions);
    const std::size_t n = std::min({revisions.size(), objects.size(), descriptions.size()});
    revisions.resize(n);
    objects.resize(n);
    descriptions.resize(n);
    revisions.push_back(static_cast<std::int64_t>(change->getRevision()));
    objects.push_back(change->getObjectGUID());
    descriptions.push_back(change->getDescription());
    ObjectData::setInt64s(stored_, Names::changeRevisions, revisions);
    ObjectData::setGuids(stored_, Names::changeObjects, objects);
    ObjectData::setTexts(stored_, Names::changeDescriptions, descriptions);
}

// ---------------------------------------------------------------------------------------------
// Timestamps

// Microseconds since 1970 (UTC) at the call.
void EOMObject::setTimestamp() {
    ObjectData::setInt64(stored_, Names::timestamp, nowMicroseconds());
}

std::int64_t EOMObject::getTimestamp() {
    return ObjectData::getInt64(stored_, Names::timestamp, 0);
}

void EOMObject::copyTimestamp(const OLVSmartPointer<IEOMObjectInterface>& from) {
    if (from.isNull())
        raise(InvalidArgument, "copyTimestamp was given no object");
    ObjectData::setInt64(stored_, Names::timestamp, from->getTimestamp());
}

// An object of the working set is one still in its model and not in the trash bin.
bool EOMObject::isWorkingSetObject() {
    return stored_->isAlive() && !isInTrashBin();
}

// ---------------------------------------------------------------------------------------------
// Opening, clone and copies

OLVSmartPointer<IEOMObjectInterface> EOMObject::openObjectByGUID(const GUIDDATA& guid) {
    StoredObject found = findInModel(stored_, guid);
    if (found.isNull())
        raise(NotFound, "No object with the GUID " + guidToString(guid) + " is in the model of " +
                            describe(stored_));
    return wrap(manager_, found);
}

OLVSmartPointer<IEOMObjectInterface> EOMObject::cloneInSameModel() {
    return clone({});
}

// A new stored object of the same type under `parent` (empty: the original's parent) with a new
// GUID, the original's name (or the first free "<name> (<n>)"), a copy of every attribute and
// attribute-set flag, and of the tags, extension data, display attributes and external-blob
// records; the dependency edges, changes, trash-bin flag and children stay with the original.
// References are copied in the same model and become empty (keeping their index) in another.
// The copy is wrapped by the manager registered for its type, through the object factory.
OLVSmartPointer<IEOMObjectInterface>
EOMObject::clone(const OLVSmartPointer<IEOMObjectInterface>& parent) {
    StoredObject parentStored = parent.isNull() ? stored_->parent() : storedOf(parent);
    if (parentStored.isNull())
        raise(InvalidArgument,
              "The object " + describe(stored_) + " has no parent to clone it under");
    const bool sameModel = parentStored->model() == stored_->model();
    const UnicodeString typeName = stored_->typeName();
    StoredObject copy;
    {
        auto lock = StoreAccess::lockModelOf(parentStored);
        copy = StoreAccess::createObject(
            parentStored,
            {typeName, freeName(parentStored, typeName, stored_->name()), stored_->storedKind(),
             StoreAccess::typeGroup(stored_), StoreAccess::variant(stored_)});
    }
    for (const AttributeEntry& entry : stored_->listAttributes()) {
        if (StoreAccess::isReservedAttributeName(entry.name) &&
            !ObjectData::isCopiedByClone(entry.name))
            continue;
        if (const auto* reference = std::get_if<ObjectReference>(&entry.value))
            StoreAccess::setReference(copy, entry.name,
                                      sameModel ? *reference
                                                : ObjectReference{GUIDDATA{}, reference->index},
                                      wasTracked(stored_, entry.name, *reference));
        else
            copy->setAttributeValue(entry.name, deepCopy(entry.value));
    }
    const PersistenceFW::CAEData::AttributeFlagBits flags = stored_->attributeFlags();
    for (std::size_t flag = 0; flag < flags.size(); ++flag)
        if (flags.test(flag))
            copy->setAttributeFlag(static_cast<std::uint8_t>(flag), true);
    if (!manager_.isNull() && manager_->getObjectFactory().isNull())
        return manager_->wrapObject(OLVIService(copy.get()));
    return wrap(manager_, copy);
}

// This object is an immutable copy of `original`: it keeps no place of its own in the graph,
// the trash bin or the reference bookkeeping, and remembers the original's GUID.
void EOMObject::cleanupAfterImmutableCopyCreation(
    const OLVSmartPointer<IEOMObjectInterface>& original) {
    if (original.isNull())
        raise(InvalidArgument, "cleanupAfterImmutableCopyCreation was given no original");
    detachFromGraph(stored_, false);
    for (const UnicodeString* name :
         {&Names::inTrashBin, &Names::clearedReferrers, &Names::clearedIndexes,
          &Names::noRestoreTargets, &Names::noRestoreIndexes, &Names::changeRevisions,
          &Names::changeObjects, &Names::changeDescriptions})
        stored_->removeAttribute(*name);
    ObjectData::setGuids(stored_, Names::copyOf, {storedOf(original)->guid()});
}

// ---------------------------------------------------------------------------------------------
// Repair and upgrade

// A reference whose target is no object of the model is emptied (its index kept).
OLVResult_24_8 EOMObject::repairReference(const std::string& attributeName) {
    const UnicodeString name = wideText(attributeName);
    std::optional<ObjectReference> broken;
    if (OLVResult_24_8 r = readReference(stored_, name, broken); r.failed())
        return r;
    if (broken) {
        StoreAccess::setReference(stored_, name, {GUIDDATA{}, broken->index}, true);
        propagateChange(stored_);
    }
    return OLVResult_24_8();
}

// A broken reference is pointed at the first object among `internalIds` (the store's internal
// ids) that is in the model, or emptied when none is.
OLVResult_24_8 EOMObject::repairReferenceFixedArray(const std::string& attributeName,
                                                    const OLVSequence<std::uint64_t>& internalIds) {
    const UnicodeString name = wideText(attributeName);
    std::optional<ObjectReference> broken;
    if (OLVResult_24_8 r = readReference(stored_, name, broken); r.failed())
        return r;
    if (!broken)
        return OLVResult_24_8();
    GUIDDATA replacement;
    const auto all = stored_->model()->getAllObjects();
    for (std::uint64_t id : internalIds) {
        auto found = std::find_if(all.begin(), all.end(), [id](const StoredObject& object) {
            return StoreAccess::internalId(object) == id;
        });
        if (found != all.end()) {
            replacement = (*found)->guid();
            break;
        }
    }
    StoreAccess::setReference(stored_, name, {replacement, broken->index}, true);
    propagateChange(stored_);
    return OLVResult_24_8();
}

// Repairs, as repairReference does, every reference attribute whose name begins with
// `attributeName` and whose reference index is in `indexes` (every one when the set is empty).
OLVResult_24_8 EOMObject::repairReferenceVArray(
    const std::string& attributeName,
    const OLVSmartPointer<Util::Containers::OLVIInt32SetInterface>& indexes) {
    const UnicodeString prefix = wideText(attributeName);
    for (const AttributeEntry& entry : stored_->listAttributes()) {
        const auto* reference = std::get_if<ObjectReference>(&entry.value);
        if (!reference || !entry.name.startsWith(prefix) ||
            StoreAccess::isReservedAttributeName(entry.name))
            continue;
        if (!indexes.isNull() && !indexes->contains(static_cast<std::int32_t>(reference->index)))
            continue;
        if (OLVResult_24_8 r = repairReference(narrowText(entry.name)); r.failed())
            return r;
    }
    return OLVResult_24_8();
}

// Records on the stored object (`stored`, or this object's) the version it was upgraded from
// and to. An upgrade to a version lower than the one recorded is refused; the base upgrade makes
// no new objects, so `created` is left as it is.
OLVResult_24_8 EOMObject::objectUpgrade(const std::string& fromVersion, std::uint32_t version,
                                        const OLVSmartPointer<IPersistentObjectInterface>& stored,
                                        IEOMObjectSequence& created) {
    (void)created;
    StoredObject target = stored_;
    if (!stored.isNull()) {
        target.reset();
        narrow(target, stored, false);
        if (target.isNull())
            return failure(InvalidArgument,
                           "The object to upgrade is not a stored object of this model store");
    }
    const std::int64_t recorded = ObjectData::getInt64(target, Names::upgradeVersion, 0);
    if (static_cast<std::int64_t>(version) < recorded)
        return failure(InvalidArgument, "The object " + describe(target) + " is at version " +
                                            std::to_string(recorded) +
                                            " and cannot be upgraded to the older version " +
                                            std::to_string(version));
    target->setAttributeValue(Names::upgradeFrom, wideText(fromVersion));
    ObjectData::setInt64(target, Names::upgradeVersion, version);
    return OLVResult_24_8();
}

// ---------------------------------------------------------------------------------------------
// Remote runs: the data is kept with the object for the code that runs it elsewhere.

OLVResult_24_8 EOMObject::setRemoteKernelData(const UnicodeString& host, const UnicodeString& port,
                                              const ProjectSpecification& project,
                                              const ModelSpecification& model, const GUIDDATA& guid,
                                              std::int64_t id,
                                              const OLVSequence<OLVAny_24_8>& data) {
    if (host.isEmpty())
        return failure(InvalidArgument,
                       "Remote kernel data for " + describe(stored_) + " needs a host");
    ObjectData::setTexts(stored_, Names::remotePrefix + u"texts",
                         {host, port, project.name, project.path, model.name, model.path});
    ObjectData::setGuids(stored_, Names::remotePrefix + u"guid", {guid});
    ObjectData::setInt64(stored_, Names::remotePrefix + u"id", id);
    const std::vector<UnicodeString> old =
        ObjectData::keysWithPrefix(stored_, Names::remotePrefix + u"data:");
    for (const UnicodeString& key : old)
        stored_->removeAttribute(Names::remotePrefix + u"data:" + key);
    for (std::size_t i = 0; i < data.size(); ++i)
        stored_->setAttributeValue(Names::remotePrefix + u"data:" + numberText(i), data[i]);
    return OLVResult_24_8();
}

void EOMObject::setRemoteRun(bool remote) {
    if (remote)
        ObjectData::setInt64(stored_, Names::remoteRun, 1);
    else
        stored_->removeAttribute(Names::remoteRun);
}

// ---------------------------------------------------------------------------------------------
// Cache data and printing

// The cache data is the type id, which getTypeID answers from while it is filled.
void EOMObject::updateCacheData() {
    cachedTypeId_.store((std::uint64_t{1} << 32) | getTypeID(), std::memory_order_release);
}

void EOMObject::clearCacheData() {
    cachedTypeId_.store(0, std::memory_order_release);
}

void EOMObject::printAttributes() {
    printAttributes2(1);
}

// Writes the object's attributes and set flags to the kernel log, one line each. Level 0 gives
// names and kinds, 1 adds the values, 2 and more add the object model's own bookkeeping.
void EOMObject::printAttributes2(std::int32_t level) {
    KernelLog::write("Attributes of " + describe(stored_) + " (" + narrowText(stored_->typeName()) +
                     "):");
    for (const AttributeEntry& entry : stored_->listAttributes()) {
        if (level < 2 && StoreAccess::isReservedAttributeName(entry.name))
            continue;
        std::string line =
            "  " + narrowText(entry.name) + " (" + attributeKindName(kindOf(entry.value)) + ")";
        if (level >= 1)
            line += " = " + formatValue(entry.value);
        KernelLog::write(line);
    }
    const PersistenceFW::CAEData::AttributeFlagBits flags = stored_->attributeFlags();
    std::string set;
    for (std::size_t flag = 0; flag < flags.size(); ++flag)
        if (flags.test(flag))
            set += (set.empty() ? "" : ", ") + std::to_string(flag);
    KernelLog::write("  set flags: " + (set.empty() ? std::string("none") : set));
}

} // namespace OLV::EOM
