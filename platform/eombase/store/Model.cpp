/*
 * Keeps one model in memory: a tree of nodes with attributes, flags, container memberships and
 * references, plus the indexes that find them. The interface methods lock the mutex and check that
 * the model is open; the node-level methods below take no lock, so their callers must hold it.
 * Edits check their arguments first, then change nodes and indexes together and call changed().
 * Nodes stay sorted by id, which the binary searches need, and a deleted node stays in the list,
 * marked not alive, until a sweep drops it.
 */
#include "ModelFile.h"
#include "StoreInternal.h"

#include "olv/pfw/Guid.h"

namespace OLV::EOM::Store {

namespace {

constexpr char16_t modelRootTypeName[] = u"Simulation.Model";

} // namespace

Model::Model(std::string path) : instanceId_(nextInstanceId()), path_(std::move(path)) {
    auto root = std::make_shared<Node>();
    root->id = nextId_++;
    root->guid = PersistenceFW::CAEData::newGuid();
    root->typeName = SharedText(internName(UnicodeString(modelRootTypeName)));
    root->kind = StoredObjectKind::ModelRoot;
    root_ = root.get();
    byGuid_.insert(*root_);
    nodes_.push_back(std::move(root));
}

// The content must hold at least the root, as its first node. The reference index is not part of
// the content, so it is rebuilt here from the nodes listed as having references.
Model::Model(std::string path, ModelContent content)
    : instanceId_(nextInstanceId()), path_(std::move(path)), revision_(content.revision),
      nextId_(content.nextId), nextPosition_(content.nextPosition),
      names_(std::move(content.names)), nodes_(std::move(content.nodes)),
      byGuid_(std::move(content.byGuid)) {
    root_ = nodes_.front().get();
    // These plain pointers survived the move of the node list, because the nodes live on the heap.
    // A node listed twice does no harm: the index holds sets.
    for (const Node* node : content.withReferences)
        for (const auto& attribute : node->attributes)
            indexReference(*node, attribute, true);
}

Model::~Model() = default;

void Model::addReference() {
    references_.fetch_add(1, std::memory_order_relaxed);
}

void Model::releaseReference(std::int32_t& remaining) {
    // The release part publishes this thread's writes and the acquire part lets the last owner see
    // everyone's before it deletes the model. The count goes out through the parameter first, as
    // no member may be touched after the delete.
    remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
}

// Hands out a plain pointer and adds no reference of its own.
std::int32_t Model::getInterface(const OLVUUID& id, void** out) {
    if (id == OLVIServiceInterface::iid || id == IEOMModelInterface::iid) {
        *out = static_cast<IEOMModelInterface*>(this);
        return OLV_INTERFACE_FOUND;
    }
    if (id == storeModelIid) {
        *out = this;
        return OLV_INTERFACE_FOUND;
    }
    return OLV_INTERFACE_NOT_FOUND;
}

std::string Model::getServiceName() {
    return "OLV.EOM.Model";
}

std::int64_t Model::getInstanceID() {
    return instanceId_;
}

// Gives null for an empty pointer and for a model of another implementation, which does not answer
// storeModelIid.
Model* Model::of(const OLVSmartPointer<IEOMModelInterface>& model) {
    void* found = nullptr;
    if (model.isNull() || model->getInterface(storeModelIid, &found) != OLV_INTERFACE_FOUND)
        return nullptr;
    return static_cast<Model*>(found);
}

UnicodeString Model::getPath() {
    return UnicodeString::fromUTF8(path_);
}

bool Model::isInMemory() {
    return path_.empty();
}

bool Model::isOpen() {
    std::lock_guard lock(mutex_);
    return open_;
}

StoredObject Model::getRootObject() {
    std::lock_guard lock(mutex_);
    requireOpen();
    return handleOf(*root_);
}

// The mutex stays held for the whole write, the progress calls included, so the file shows one
// state of the model.
void Model::save() {
    checkFault("save");
    std::lock_guard lock(mutex_);
    requireOpen();
    if (path_.empty())
        raise(ErrorCode::FileError, "Cannot save an in-memory model: it has no file");
    saveModelFile(*this, progress_);
}

void Model::setProgressCallback(ProgressCallback callback) {
    std::lock_guard lock(mutex_);
    progress_ = std::move(callback);
}

PersistenceFW::CAEData::DynamicPersistentObjectSequence Model::getAllObjects() {
    checkFault("getAllObjects");
    std::lock_guard lock(mutex_);
    requireOpen();
    PersistenceFW::CAEData::DynamicPersistentObjectSequence all;
    all.reserve(nodeCount());
    // Deleted nodes may still be in the list until the next sweep, so they are passed over.
    for (const auto& node : nodes_)
        if (node->alive)
            all.push_back(handleOf(node));
    return all;
}

StoredObject Model::findObjectByGUID(const GUIDDATA& guid) {
    checkFault("findObjectByGUID");
    std::lock_guard lock(mutex_);
    requireOpen();
    Node* node = findNode(guid);
    return node ? handleOf(*node) : StoredObject();
}

std::uint64_t Model::getRevision() {
    std::lock_guard lock(mutex_);
    return revision_;
}

void Model::requireOpen() const {
    if (!open_)
        raise(ErrorCode::NotInModel,
              "The model " + (path_.empty() ? std::string("in memory") : "\"" + path_ + "\"") +
                  " is closed");
}

void Model::close() {
    // The nodes and wrappers go after the lock is given up: releasing them may run code of
    // their owners.
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<OLVSmartPointer<OLVIWeakReferenceInterface>> wrappers;
    {
        std::lock_guard lock(mutex_);
        // A second close finds nothing to do.
        if (!open_)
            return;
        open_ = false;
        // A node may outlive its neighbours when someone else still shares it, so its plain
        // pointers to them are cleared before the list lets go.
        for (const auto& node : nodes_) {
            node->alive = false;
            node->parent = nullptr;
            node->previousSibling = node->nextSibling = nullptr;
            node->container = nullptr;
            node->lists.reset();
            wrappers.push_back(std::move(node->liveWrapper));
        }
        // The local list now owns the nodes and frees them on return, after the inner block has
        // released the lock.
        nodes.swap(nodes_);
        deletedNodes_ = 0;
        byGuid_.clear();
        referrers_.clear();
        root_ = nullptr;
        progress_ = nullptr;
    }
}

// A new handle needs the shared pointer to the node, so it is looked up by id in the sorted list.
// The address is compared as well: a node of another model may carry the same id.
StoredObject Model::handleOf(Node& node) {
    if (node.handle)
        return StoredObject(node.handle);
    const auto it = lowerBoundById(nodes_, node.id);
    if (it == nodes_.end() || it->get() != &node)
        raise(ErrorCode::NotInModel, describe(node) + " is not an object of this model");
    return handleOf(*it);
}

StoredObject Model::handleOf(const std::shared_ptr<Node>& node) {
    if (node->handle)
        return StoredObject(node->handle);
    // The node remembers its handle, so that later requests give the same one instead of making a
    // second.
    auto* handle = new StoredObjectHandle(*this, node);
    node->handle = handle;
    return StoredObject(handle);
}

Node* Model::findNode(const GUIDDATA& guid) const {
    return byGuid_.find(guid);
}

Node* Model::findNode(std::uint64_t id) const {
    const auto it = lowerBoundById(nodes_, id);
    // The search gives the first id not below the one asked for, so the id is compared too, and a
    // deleted node that awaits its sweep counts as missing.
    return it != nodes_.end() && (*it)->id == id && (*it)->alive ? it->get() : nullptr;
}

// The request is checked in full before anything changes, and a failure while linking is undone,
// so a raised exception leaves no half-made object behind.
Node& Model::createNode(Node& parent, const StoreAccess::NewObject& request) {
    if (request.kind == StoredObjectKind::ModelRoot || static_cast<std::int32_t>(request.kind) < 0 ||
        request.kind > StoredObjectKind::ModelRoot)
        raise(ErrorCode::InvalidArgument, "A stored object of kind " +
                                              std::to_string(static_cast<std::int32_t>(request.kind)) +
                                              " cannot be created: a model has one root");
    if (request.typeName.isEmpty())
        raise(ErrorCode::InvalidArgument,
              "A stored object needs a type name (under " + describe(parent) + ")");
    // Names are unique per parent and type: two types may use the same name under one parent, and
    // unnamed objects never clash.
    if (!request.name.isEmpty() && parent.members().named.contains({request.typeName, request.name}))
        raise(ErrorCode::NameTaken, "An object of type \"" + utf8(request.typeName) + "\" named \"" +
                                        utf8(request.name) + "\" already exists under " +
                                        describe(parent));
    auto node = std::make_shared<Node>();
    do
        node->guid = PersistenceFW::CAEData::newGuid();
    while (byGuid_.contains(node->guid));
    // Ids only grow, which keeps the node list sorted when the new node is appended. One used by a
    // creation that fails below is not given out again.
    node->id = nextId_++;
    node->typeName = SharedText(internName(request.typeName));
    node->kind = request.kind;
    node->typeGroup = request.typeGroup;
    node->variant = SharedText(internName(request.variant));
    node->name = request.name;
    Node& created = *node;
    nodes_.push_back(std::move(node));
    try {
        byGuid_.insert(created);
        attachChild(parent, created);
    } catch (...) {
        // The GUID index must forget the node before pop_back destroys it.
        byGuid_.erase(created);
        nodes_.pop_back();
        throw;
    }
    changed();
    return created;
}

// An unchanged name returns early and so does not count as a change.
void Model::rename(Node& node, const UnicodeString& name) {
    if (node.name == name)
        return;
    Node* parent = node.parent;
    if (parent && !name.isEmpty() && parent->members().named.contains({node.typeName, name}))
        raise(ErrorCode::NameTaken, "An object of type \"" + utf8(node.typeName) + "\" named \"" +
                                        utf8(name) + "\" already exists under " +
                                        describe(*parent));
    if (parent) {
        // The parent indexes its named children by type and name, so the node has to leave under
        // its old name and come back under the new one.
        detachChild(node);
        node.name = name;
        attachChild(*parent, node);
    } else {
        node.name = name;
    }
    changed();
}

void Model::reparent(Node& node, Node& newParent) {
    if (&node == root_)
        raise(ErrorCode::InvalidArgument,
              "The root object of a model cannot be moved under another object");
    // Climbs from the new parent to the root. Moving A under its grandchild C visits C, B and then
    // A, and is refused; moving A under itself is caught at the first step.
    for (const Node* up = &newParent; up; up = up->parent)
        if (up == &node)
            raise(ErrorCode::InvalidArgument, "Cannot move " + describe(node) + " under " +
                                                  describe(newParent) +
                                                  ": it would contain itself");
    if (node.parent == &newParent)
        return;
    if (!node.name.isEmpty() && newParent.members().named.contains({node.typeName, node.name}))
        raise(ErrorCode::NameTaken, "An object of type \"" + utf8(node.typeName) + "\" named \"" +
                                        utf8(node.name) + "\" already exists under " +
                                        describe(newParent));
    detachChild(node);
    attachChild(newParent, node);
    changed();
}

// Deletes a node and everything below it in passes: collect, unlink, empty the references from
// outside, then drop the indexes and attributes.
void Model::deleteSubtree(Node& top) {
    if (&top == root_)
        raise(ErrorCode::InvalidArgument, "The root object of a model cannot be deleted");
    std::vector<Node*> doomed{&top};
    // The list grows while it is walked, hence the index instead of iterators. A top with children
    // B and C, and D below B, gives top, B, C, D.
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (Node* child : doomed[i]->children())
            doomed.push_back(child);

    // Only the top has a parent that stays; the links further down lie wholly among the doomed
    // nodes.
    detachChild(top);
    for (Node* node : doomed) {
        removeFromContainer(*node);
        // Members of a doomed container may live elsewhere in the tree and survive, so they must
        // not keep pointing at it. A doomed member met later then finds no container to leave.
        for (const auto& entry : node->members().contained) {
            entry.second->container = nullptr;
            entry.second->containerPosition = 0;
        }
        // Outgoing references leave the index first, so what the next loop finds there comes from
        // objects that stay.
        for (const auto& attribute : node->attributes)
            indexReference(*node, attribute, false);
        node->lists.reset();
        node->parent = nullptr;
        node->alive = false;
        node->liveWrapper.reset();
    }
    // References from the objects that stay become empty references; they keep their index.
    for (Node* node : doomed) {
        const auto incoming = referrers_.find(node->guid);
        if (incoming == referrers_.end())
            continue;
        for (const auto& [referrerId, name] : incoming->second)
            if (Node* referrer = findNode(referrerId))
                if (auto* reference = referrer->attributes.at(name).get<ObjectReference>())
                    reference->target = GUIDDATA{};
        // Null targets are not indexed, so the whole entry goes once its references are emptied.
        referrers_.erase(incoming);
    }
    for (Node* node : doomed) {
        byGuid_.erase(*node);
        node->attributes.clear(); // unreachable now; its handle only answers that it is gone
    }
    deletedNodes_ += doomed.size();
    changed();
    // Sweeping only when more than half the list is dead spreads its cost over many deletions: of
    // 10 nodes, 5 dead ones stay (10 is not above 10) and 6 trigger it.
    if (deletedNodes_ * 2 > nodes_.size())
        sweepDeletedNodes();
}

void Model::sweepDeletedNodes() {
    // Erasing keeps the order of the rest, so the list stays sorted by id.
    std::erase_if(nodes_, [](const std::shared_ptr<Node>& node) { return !node->alive; });
    deletedNodes_ = 0;
}

void Model::setAttribute(Node& node, const UnicodeString& name, AttributeValue&& value,
                         bool backlink) {
    // Setting an empty value removes the attribute, so no attribute is stored with the kind None
    // by this path.
    if (std::holds_alternative<std::monostate>(value)) {
        removeAttribute(node, name);
        return;
    }
    requireName(node, name);
    if (const auto* any = std::get_if<OLVAny_24_8>(&value);
        any && any->kind() == OLVAny_24_8::Kind::Service)
        raise(ErrorCode::InvalidArgument,
              "The attribute \"" + utf8(name) + "\" of " + describe(node) +
                  " cannot hold a service object: only values are stored");
    if (const auto found = node.attributes.find(name); found != node.attributes.end()) {
        // The old target must leave the index before the value is overwritten, since the entry is
        // found through the target it still holds.
        indexReference(node, *found, false);
        found->assign(std::move(value), backlink);
        indexReference(node, *found, true);
    } else {
        const auto added = node.attributes.emplace(internName(name), std::move(value), backlink);
        indexReference(node, *added.first, true);
    }
    changed();
}

void Model::requireName(const Node& node, const UnicodeString& name) const {
    if (name.isEmpty())
        raise(ErrorCode::InvalidArgument, "An attribute of " + describe(node) + " needs a name");
}

// The store's arrays and texts are its own (reads hand out copies, writes keep copies), so the
// append changes the stored value alone.
template <class T> bool Model::appendToArray(Node& node, const UnicodeString& name, T value) {
    requireName(node, name);
    const auto it = node.attributes.find(name);
    if (it == node.attributes.end()) {
        // A missing attribute starts as an array of one element; one of another kind is left alone
        // and reported as false.
        ArrayPtr1<T> values;
        values.append(value);
        node.attributes.emplace(internName(name), std::move(values), false);
    } else if (auto* values = it->template get<ArrayPtr1<T>>()) {
        values->append(value);
    } else {
        return false;
    }
    changed();
    return true;
}

// The template's body is in this source file, so the element types that other files may use are
// instantiated here.
template bool Model::appendToArray(Node&, const UnicodeString&, std::int32_t);
template bool Model::appendToArray(Node&, const UnicodeString&, std::uint32_t);
template bool Model::appendToArray(Node&, const UnicodeString&, double);

// Returns the text's length before the append, in UTF-16 units, which is where the new part
// starts: appending to "abc" gives 3, to a missing attribute 0. An attribute of another kind gives
// -1 and stays unchanged.
std::int32_t Model::appendToText(Node& node, const UnicodeString& name, const UnicodeString& text) {
    requireName(node, name);
    const auto it = node.attributes.find(name);
    if (it == node.attributes.end()) {
        node.attributes.emplace(internName(name), UnicodeString(text), false);
        changed();
        return 0;
    }
    auto* stored = it->get<UnicodeString>();
    if (!stored)
        return -1;
    const std::int32_t before = stored->length();
    stored->append(text);
    changed();
    return before;
}

void Model::removeAttribute(Node& node, const UnicodeString& name) {
    const auto it = node.attributes.find(name);
    if (it == node.attributes.end())
        return;
    indexReference(node, *it, false);
    node.attributes.erase(it);
    changed();
}

void Model::setFlag(Node& node, std::uint8_t flag, bool set) {
    if (node.flags.test(flag) == set)
        return;
    node.flags.set(flag, set);
    changed();
}

void Model::addToContainer(Node& container, Node& member) {
    if (member.container == &container)
        return;
    removeFromContainer(member);
    // Positions are not reused: a member that leaves and comes back gets a new, higher one.
    const std::uint64_t position = nextPosition_++;
    container.ownMembers().contained.emplace(position, &member);
    member.container = &container;
    member.containerPosition = position;
    changed();
}

void Model::removeFromContainer(Node& member) {
    // The member forgets its container first; its stored position is still the key under which the
    // container lists it.
    Node* container = std::exchange(member.container, nullptr);
    if (!container)
        return;
    container->ownMembers().contained.erase(member.containerPosition);
    member.containerPosition = 0;
    changed();
}

// Null when nothing refers to the target. The pointer leads into the index itself, so an edit of
// references to that target can invalidate it.
const std::set<std::pair<std::uint64_t, UnicodeString>>*
Model::referrersOf(const GUIDDATA& target) const {
    const auto it = referrers_.find(target);
    return it == referrers_.end() ? nullptr : &it->second;
}

// Keeps, for each referenced GUID, the pairs of object id and attribute name that point at it.
// Callers remove before a value changes and add after it. Other kinds and null targets are
// ignored, and a target's set is dropped when it becomes empty.
void Model::indexReference(const Node& node, const StoredAttribute& attribute, bool add) {
    const auto* reference = attribute.get<ObjectReference>();
    if (!reference || reference->target.isNull())
        return;
    if (add) {
        referrers_[reference->target].emplace(node.id, attribute.name());
        return;
    }
    const auto it = referrers_.find(reference->target);
    if (it == referrers_.end())
        return;
    it->second.erase({node.id, attribute.name()});
    if (it->second.empty())
        referrers_.erase(it);
}

} // namespace OLV::EOM::Store
