// The model store's inner parts: the stored objects of a model (nodes), the model, the stored
// object's service handle, and the helpers they share.
//
// Every structure of a model is guarded by the model's recursive mutex; functions named here
// that take a Node expect the caller to hold it.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/eom/StoreAccess.h"
#include "olv/kernel/ServiceInterfaces.h"
#include "NodeSet.h"
#include "StoredAttribute.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OLV::EOM::Store {

using PersistenceFW::CAEData::AttributeEntry;
using PersistenceFW::CAEData::AttributeFlagBits;
using PersistenceFW::CAEData::AttributeKind;
using PersistenceFW::CAEData::AttributeValue;
using PersistenceFW::CAEData::ObjectReference;
using PersistenceFW::CAEData::StoredObjectKind;
using StoreAccess::ErrorCode;
using StoreAccess::StoredObject;

class Model;
class StoredObjectHandle;
struct Node;

// Store objects answer these identifiers with their own implementation pointer, so that the
// store recognises its own handles and models among foreign implementations of the interfaces.
inline constexpr OLVUUID storedObjectHandleIid{0x8c1f5e2a7b3d4096, 0xa4e7c2b9d1f06358};
inline constexpr OLVUUID storeModelIid{0x3e9a6d1c5f2b4807, 0xb6c3e8a1d4f75920};

// Orders names by their UTF-16 code units, as UnicodeString's own comparison does, but inline;
// its view() is the one way the store's name hashing and comparing read a name.
struct NameLess {
    static std::u16string_view view(const UnicodeString& text) noexcept {
        return {text.getBuffer(), static_cast<std::size_t>(text.length())};
    }
    bool operator()(const UnicodeString& a, const UnicodeString& b) const noexcept {
        return view(a) < view(b);
    }
};

// Children are found by hashing their (type, name).
struct NameHash {
    std::size_t operator()(std::u16string_view name) const noexcept {
        return static_cast<std::size_t>(nameHash64(name));
    }
};

// A child's (type, name) as views of the strings asked for or of the child's own.
struct NameKey {
    NameKey(const UnicodeString& typeName, const UnicodeString& objectName) noexcept
        : type(NameLess::view(typeName)), name(NameLess::view(objectName)) {}
    std::u16string_view type;
    std::u16string_view name;
    bool operator==(const NameKey&) const noexcept = default;
};

struct GuidHash {
    std::size_t operator()(const GUIDDATA& guid) const noexcept;
};

// The keys of the node sets: a node's GUID in its model, a named child's (type, name) under its
// parent. Defined below Node.
struct ByGuid {
    using Key = GUIDDATA;
    static const GUIDDATA& keyOf(const Node& node) noexcept;
    static std::size_t hash(const GUIDDATA& guid) noexcept { return GuidHash{}(guid); }
    static bool matches(const Node& node, const GUIDDATA& guid) noexcept;
};
struct ByTypeAndName {
    using Key = NameKey;
    static NameKey keyOf(const Node& node) noexcept;
    static std::size_t hash(const NameKey& key) noexcept {
        return NameHash{}(key.type) * 31 + NameHash{}(key.name);
    }
    static bool matches(const Node& node, const NameKey& key) noexcept;
};

std::string utf8(const UnicodeString& text);
[[noreturn]] void raise(std::int32_t code, const std::string& text);

// The names of a model: attribute names, type names and variants, each held once and shared
// by every object that uses it. A name stays as long as its table: the objects refer to the
// copies here without owning them.
class NameTable {
public:
    NameTable() = default;
    NameTable(NameTable&&) noexcept = default;
    NameTable& operator=(NameTable&&) noexcept = default;

    const UnicodeString& intern(const UnicodeString& name);
    // Takes over the names of `other`, which objects may refer to: a name held here already
    // is kept twice.
    void absorb(NameTable&& other);

private:
    // Keyed by views of the held names themselves, which never change.
    std::unordered_map<std::u16string_view, std::unique_ptr<const UnicodeString>, NameHash> names_;
    std::vector<std::unique_ptr<const UnicodeString>> alsoHeld_;
};

// A node's type name or variant: the model's shared copy. Reads as the text it holds.
class SharedText {
public:
    SharedText() noexcept : text_(&none()) {}
    explicit SharedText(const UnicodeString& shared) noexcept : text_(&shared) {}
    explicit SharedText(UnicodeString&&) = delete; // would outlive the text

    operator const UnicodeString&() const noexcept { return *text_; }
    const UnicodeString& text() const noexcept { return *text_; }
    bool isEmpty() const noexcept { return text_->isEmpty(); }
    friend bool operator==(const SharedText& a, const UnicodeString& b) noexcept {
        return NameLess::view(a.text()) == NameLess::view(b);
    }

private:
    static const UnicodeString& none() noexcept {
        static const UnicodeString empty;
        return empty;
    }
    const UnicodeString* text_;
};

// The attributes of one stored object in one array ordered by the names' hashes: objects hold
// few attributes, so a search of a small array of 32-byte entries beats a hash table in speed
// and far more in memory. Listing and saving go by name (sortedAttributes).
class AttributeTable {
public:
    using iterator = std::vector<StoredAttribute>::iterator;
    using const_iterator = std::vector<StoredAttribute>::const_iterator;

    iterator begin() noexcept { return entries_.begin(); }
    iterator end() noexcept { return entries_.end(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }
    std::size_t size() const noexcept { return entries_.size(); }

    iterator find(const UnicodeString& name) {
        const std::u16string_view key = NameLess::view(name);
        return find(key, nameHash(key));
    }
    // The same with the name's hash already worked out.
    iterator find(std::u16string_view key, std::uint32_t hash) {
        for (auto it = lowerBound(hash); it != entries_.end() && it->hash() == hash; ++it)
            if (NameLess::view(it->name()) == key)
                return it;
        return entries_.end();
    }
    const_iterator find(const UnicodeString& name) const {
        return const_cast<AttributeTable*>(this)->find(name);
    }
    bool contains(const UnicodeString& name) const { return find(name) != end(); }
    bool contains(const UnicodeString& name, std::uint32_t hash) const {
        return const_cast<AttributeTable*>(this)->find(NameLess::view(name), hash) != end();
    }
    // For names known to be there (the reference index names only held attributes).
    const StoredAttribute& at(const UnicodeString& name) const {
        const auto it = find(name);
        if (it == end())
            raise(ErrorCode::InvalidArgument, "No attribute \"" + utf8(name) + "\" is stored");
        return *it;
    }
    StoredAttribute& at(const UnicodeString& name) {
        return const_cast<StoredAttribute&>(std::as_const(*this).at(name));
    }
    // Adds the attribute under `name` (the model's shared copy) unless the name is there; the
    // entry and whether it was added. `value` is left as it was when the name is there.
    std::pair<iterator, bool> emplace(const UnicodeString& name, AttributeValue&& value,
                                      bool backlink) {
        const std::u16string_view key = NameLess::view(name);
        const std::uint32_t hash = nameHash(key);
        if (const auto it = find(key, hash); it != entries_.end())
            return {it, false};
        return {entries_.insert(lowerBound(hash),
                                StoredAttribute(name, hash, std::move(value), backlink)),
                true};
    }
    void erase(const_iterator it) { entries_.erase(it); }
    void clear() noexcept { entries_.clear(); }

    // Makes an empty table hold `entries`, in an array of just their number; false, and
    // nothing taken, when two of them have one name.
    bool adopt(std::vector<StoredAttribute>& entries) {
        // The order is found on positions and the entries then moved once, into place.
        std::uint32_t order[16];
        std::vector<std::uint32_t> longOrder;
        std::uint32_t* const sorted =
            entries.size() <= std::size(order) ? order : (longOrder.resize(entries.size()), longOrder.data());
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            sorted[i] = i;
        std::sort(sorted, sorted + entries.size(), [&](std::uint32_t a, std::uint32_t b) {
            const StoredAttribute& x = entries[a];
            const StoredAttribute& y = entries[b];
            return x.hash() != y.hash() ? x.hash() < y.hash() : NameLess{}(x.name(), y.name());
        });
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const StoredAttribute& x = entries[sorted[i - 1]];
            const StoredAttribute& y = entries[sorted[i]];
            if (x.hash() == y.hash() && NameLess::view(x.name()) == NameLess::view(y.name()))
                return false;
        }
        entries_.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries_.push_back(std::move(entries[sorted[i]]));
        return true;
    }

private:
    // Most objects hold a handful of attributes: a walk over them mispredicts once where a
    // binary search would at every step.
    iterator lowerBound(std::uint32_t hash) {
        if (entries_.size() <= linearSearchSize) {
            auto it = entries_.begin();
            while (it != entries_.end() && it->hash() < hash)
                ++it;
            return it;
        }
        return std::lower_bound(entries_.begin(), entries_.end(), hash,
                                [](const StoredAttribute& entry, std::uint32_t key) {
                                    return entry.hash() < key;
                                });
    }

    static constexpr std::size_t linearSearchSize = 16;
    std::vector<StoredAttribute> entries_;
};

// The children and container members of a node. Most objects have neither, so a node holds
// these only once it gains one. The children are a list through the children themselves, in
// creation order.
struct NodeMembers {
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    NodeSet<ByTypeAndName> named;             // the children that have a name
    std::map<std::uint64_t, Node*> contained; // members by the position they were added at

    static const NodeMembers& none() {
        static const NodeMembers empty;
        return empty;
    }
};

// One stored object of a model.
struct Node {
    std::uint64_t id = 0; // creation number, unique in the model
    GUIDDATA guid;
    SharedText typeName;
    StoredObjectKind kind = StoredObjectKind::Dynamic;
    std::int32_t typeGroup = 0;
    SharedText variant;
    UnicodeString name;

    Node* parent = nullptr;
    Node* previousSibling = nullptr; // the parent's children, by creation number
    Node* nextSibling = nullptr;
    Node* container = nullptr;
    std::uint64_t containerPosition = 0;

    AttributeTable attributes;
    AttributeFlagBits flags;

    bool alive = true;
    StoredObjectHandle* handle = nullptr; // the handle handed out now, if any (not owned)
    OLVSmartPointer<OLVIWeakReferenceInterface> liveWrapper;
    std::unique_ptr<NodeMembers> lists; // null while the node has no children or members

    const NodeMembers& members() const noexcept { return lists ? *lists : NodeMembers::none(); }
    NodeMembers& ownMembers() {
        if (!lists)
            lists = std::make_unique<NodeMembers>();
        return *lists;
    }

    // The children in creation order, for range-for.
    class ChildIterator {
    public:
        explicit ChildIterator(Node* at) noexcept : at_(at) {}
        Node* operator*() const noexcept { return at_; }
        ChildIterator& operator++() noexcept {
            at_ = at_->nextSibling;
            return *this;
        }
        bool operator!=(const ChildIterator& other) const noexcept { return at_ != other.at_; }

    private:
        Node* at_;
    };
    struct ChildRange {
        Node* first;
        ChildIterator begin() const noexcept { return ChildIterator(first); }
        ChildIterator end() const noexcept { return ChildIterator(nullptr); }
    };
    ChildRange children() const noexcept { return {lists ? lists->firstChild : nullptr}; }
};

// The first of `nodes` (in creation order) whose creation number is not below `id`.
inline std::vector<std::shared_ptr<Node>>::const_iterator
lowerBoundById(const std::vector<std::shared_ptr<Node>>& nodes, std::uint64_t id) {
    return std::lower_bound(nodes.begin(), nodes.end(), id,
                            [](const std::shared_ptr<Node>& node, std::uint64_t key) {
                                return node->id < key;
                            });
}

inline const GUIDDATA& ByGuid::keyOf(const Node& node) noexcept {
    return node.guid;
}
inline bool ByGuid::matches(const Node& node, const GUIDDATA& guid) noexcept {
    return node.guid == guid;
}
inline NameKey ByTypeAndName::keyOf(const Node& node) noexcept {
    return {node.typeName, node.name};
}
inline bool ByTypeAndName::matches(const Node& node, const NameKey& key) noexcept {
    return keyOf(node) == key;
}

// Links a child under a parent; false (and nothing changed) when its non-empty name is taken
// there for its type.
bool attachChild(Node& parent, Node& child);
void detachChild(Node& child);

// "name" (type) of a stored object, with the GUID's text standing in for an empty name.
std::string describe(const Node& node);
// Counts one store call and raises the injected fault when it is due; without
// OLV_FAULT_INJECTION it does nothing and costs nothing.
#ifdef OLV_FAULT_INJECTION
void checkFault(const char* operation);
#else
inline void checkFault(const char*) {}
#endif

// The node's attributes in the store's listing order: by name.
std::vector<const StoredAttribute*> sortedAttributes(const Node& node);

// The whole content of a model as the file reader builds it: nodes in creation order, the root
// first, linked to each other.
struct ModelContent {
    NameTable names; // before the nodes, which refer to it
    std::vector<std::shared_ptr<Node>> nodes;
    NodeSet<ByGuid> byGuid;
    // The nodes that hold references (one may be listed more than once), for the model to
    // index what they refer to without a pass over every node.
    std::vector<Node*> withReferences;
    std::uint64_t revision = 0;
    std::uint64_t nextId = 1;
    std::uint64_t nextPosition = 1;
};

class Model final : public IEOMModelInterface {
public:
    // A new model with just its root object; `path` empty for an in-memory model.
    explicit Model(std::string path);
    Model(std::string path, ModelContent content);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void addReference() override;
    void releaseReference(std::int32_t& remaining) override;
    std::int32_t getInterface(const OLVUUID& id, void** out) override;
    std::string getServiceName() override;
    std::int64_t getInstanceID() override;

    UnicodeString getPath() override;
    bool isInMemory() override;
    bool isOpen() override;
    StoredObject getRootObject() override;
    void save() override;
    void setProgressCallback(ProgressCallback callback) override;
    PersistenceFW::CAEData::DynamicPersistentObjectSequence getAllObjects() override;
    StoredObject findObjectByGUID(const GUIDDATA& guid) override;
    std::uint64_t getRevision() override;

    // The model behind a model interface of this store, or null.
    static Model* of(const OLVSmartPointer<IEOMModelInterface>& model);

    std::recursive_mutex& mutex() noexcept { return mutex_; }
    const std::string& path() const noexcept { return path_; }
    void requireOpen() const;
    // Ends the model: every object stops being alive and the wrappers are let go.
    void close();

    // The operations below expect the caller to hold mutex().
    StoredObject handleOf(Node& node);
    StoredObject handleOf(const std::shared_ptr<Node>& node);
    Node& root() noexcept { return *root_; }
    Node* findNode(const GUIDDATA& guid) const;
    Node* findNode(std::uint64_t id) const;
    // Every node in creation order, deleted ones among them (not alive) until they are swept out.
    const std::vector<std::shared_ptr<Node>>& nodes() const noexcept { return nodes_; }
    // The number of nodes alive.
    std::size_t nodeCount() const noexcept { return nodes_.size() - deletedNodes_; }
    std::uint64_t revision() const noexcept { return revision_; }
    std::uint64_t nextId() const noexcept { return nextId_; }
    std::uint64_t nextPosition() const noexcept { return nextPosition_; }

    Node& createNode(Node& parent, const StoreAccess::NewObject& request);
    void rename(Node& node, const UnicodeString& name);
    void reparent(Node& node, Node& newParent);
    void deleteSubtree(Node& node);
    void setAttribute(Node& node, const UnicodeString& name, AttributeValue&& value, bool backlink);
    void removeAttribute(Node& node, const UnicodeString& name);
    // Appends in place (amortised constant time); false, and nothing changed, when the attribute
    // holds another kind.
    template <class T> bool appendToArray(Node& node, const UnicodeString& name, T value);
    // The text's length before the append, or -1 (nothing changed) for another kind.
    std::int32_t appendToText(Node& node, const UnicodeString& name, const UnicodeString& text);
    void setFlag(Node& node, std::uint8_t flag, bool set);
    void addToContainer(Node& container, Node& member);
    void removeFromContainer(Node& member);
    // The (referrer, attribute name) pairs of the references to `target`, by creation number
    // and name.
    const std::set<std::pair<std::uint64_t, UnicodeString>>*
    referrersOf(const GUIDDATA& target) const;

    // The model's shared copy of a name.
    const UnicodeString& internName(const UnicodeString& name) { return names_.intern(name); }

private:
    void indexReference(const Node& node, const StoredAttribute& attribute, bool add);
    void changed() noexcept { ++revision_; }
    void sweepDeletedNodes();
    void requireName(const Node& node, const UnicodeString& name) const;

    std::atomic<std::int32_t> references_{0};
    std::int64_t instanceId_;
    mutable std::recursive_mutex mutex_;
    std::string path_;
    bool open_ = true;
    std::uint64_t revision_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextPosition_ = 1;
    NameTable names_; // before the nodes, which refer to it
    // In creation order; deleted nodes stay until they are half of all, then one sweep takes
    // them out, so that deleting one object costs no copy of the whole list.
    std::vector<std::shared_ptr<Node>> nodes_;
    std::size_t deletedNodes_ = 0;
    NodeSet<ByGuid> byGuid_;
    std::unordered_map<GUIDDATA, std::set<std::pair<std::uint64_t, UnicodeString>>, GuidHash>
        referrers_;
    Node* root_ = nullptr;
    ProgressCallback progress_;
};

// The stored object handed out to clients. One handle per stored object lives at a time, so
// the handles of one object compare equal; it keeps its model and node alive, and raises
// NotInModel once the object is deleted or its model closed.
class StoredObjectHandle final : public IDynamicPersistentObjectInterface,
                                 public PersistenceFW::CAEData::IContainerInterface,
                                 public PersistenceFW::CAEData::IGenericContainerInterface,
                                 public PersistenceFW::CAEData::IGeometryInterface,
                                 public PersistenceFW::CAEData::IMeshInterface,
                                 public PersistenceFW::CAEData::IMeshBodyInterface {
public:
    StoredObjectHandle(Model& model, std::shared_ptr<Node> node);
    StoredObjectHandle(const StoredObjectHandle&) = delete;
    StoredObjectHandle& operator=(const StoredObjectHandle&) = delete;

    // The handle behind a stored-object interface of this store, or null.
    static StoredObjectHandle* of(const OLVSmartPointer<IPersistentObjectInterface>& object);
    // The same without taking a reference: for the store's own calls on every write.
    static StoredObjectHandle* of(IPersistentObjectInterface* object);

    Model& owner() const noexcept { return *model_; }
    // The node, which must be alive; the caller holds the model's mutex.
    Node& liveNode() const;

    void addReference() override;
    void releaseReference(std::int32_t& remaining) override;
    std::int32_t getInterface(const OLVUUID& id, void** out) override;
    std::string getServiceName() override;
    std::int64_t getInstanceID() override;

    OLVResult_24_8 getObjectName(UnicodeString& name) override;
    OLVResult_24_8 getObjectGUID(GUIDDATA& guid) override;
    OLVResult_24_8 getObjectTypeName(UnicodeString& typeName) override;

    GUIDDATA guid() override;
    UnicodeString typeName() override;
    StoredObjectKind storedKind() override;
    UnicodeString name() override;
    void setName(const UnicodeString& name) override;
    OLVSmartPointer<IEOMModelInterface> model() override;
    StoredObject parent() override;
    void setParent(const StoredObject& parent) override;
    PersistenceFW::CAEData::DynamicPersistentObjectSequence children() override;
    StoredObject container() override;
    bool isAlive() override;
    void deleteObject() override;

    AttributeValue getAttributeValue(const UnicodeString& name) override;
    void setAttributeValue(const UnicodeString& name, AttributeValue value) override;
    void removeAttribute(const UnicodeString& name) override;
    OLVSequence<AttributeEntry> listAttributes() override;

    void setAttributeFlag(std::uint8_t flag, bool set) override;
    bool checkAttributeFlag(std::uint8_t flag) override;
    AttributeFlagBits attributeFlags() override;

    OLVSmartPointer<IEOMObjectInterface> liveWrapper() override;
    void setLiveWrapper(const OLVSmartPointer<IEOMObjectInterface>& wrapper) override;

    // A generic container's name as a container: its object name.
    OLVResult_24_8 getContainerName(UnicodeString& name) override;
    OLVResult_24_8
    findObjects(const ContainerQuery& query,
                PersistenceFW::CAEData::DynamicPersistentObjectSequence& objects) override;
    OLVResult_24_8 addObject(const StoredObject& object) override;
    OLVResult_24_8 removeObject(const StoredObject& object) override;

    // getMeshes serves both the geometry and the mesh body, by kind.
    OLVResult_24_8 getMeshes(PersistenceFW::CAEData::IMeshSequence& meshes) override;
    OLVResult_24_8
    addMesh(const OLVSmartPointer<PersistenceFW::CAEData::IMeshInterface>& mesh) override;

    OLVResult_24_8 getOwnerObject(OLVSmartPointer<IPersistentObjectInterface>& owner) override;
    OLVResult_24_8
    setOwnerObject(const OLVSmartPointer<IPersistentObjectInterface>& owner) override;
    OLVResult_24_8 getNodeIDs(ArrayPtr1<std::int64_t>& nodeIds) override;
    OLVResult_24_8 setNodeIDs(const ArrayPtr1<std::int64_t>& nodeIds) override;

private:
    ~StoredObjectHandle() = default;

    // The node of another stored object of the same model, alive; InvalidArgument otherwise.
    Node& sameModelNode(const OLVSmartPointer<IPersistentObjectInterface>& object,
                        const char* role) const;

    std::atomic<std::int32_t> references_{0};
    std::int64_t instanceId_;
    Model* model_;
    OLVSmartPointer<IEOMModelInterface> modelReference_;
    std::shared_ptr<Node> node_;
};

// The store's own attribute names of the geometry and mesh kinds.
inline constexpr char16_t meshOwnerAttribute[] = u"$pfw.owner";
inline constexpr char16_t meshNodeIdsAttribute[] = u"$pfw.nodeIds";
inline constexpr char16_t geometryMeshPrefix[] = u"$pfw.mesh.";

std::int64_t nextInstanceId() noexcept;

} // namespace OLV::EOM::Store
