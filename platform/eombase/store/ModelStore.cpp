/*
 * Keeps the list of a kernel's open models and gives code outside the store a locked way into
 * their objects. Creating or opening a model turns the path into a canonical one, looks for it
 * among the open models under the list's mutex, and adds the model once its file is written or
 * loaded. The object functions typically turn the interface into the store's own handle, lock the
 * owning model's mutex, and then take the live node and pass it to the model. Where both mutexes
 * are held, the list's is taken first and the model's second, and new code must keep that order.
 */
#include "olv/eom/ModelStore.h"

#include "ModelFile.h"
#include "StoreInternal.h"

#include "olv/eom/StoreAccess.h"

#include <algorithm>
#include <filesystem>

namespace OLV::EOM {

using Store::checkFault;
using Store::ErrorCode;
using Store::FileAction;
using Store::fileError;
using Store::Model;
using Store::Node;
using Store::raise;
using Store::StoredObjectHandle;

struct ModelStore::State {
    std::mutex mutex;
    std::vector<OLVSmartPointer<IEOMModelInterface>> models; // the open models, in the order opened

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Clients may still hold references to these models, so dropping the list alone would leave
    // them open; closing them ends their objects as well.
    ~State() {
        for (const auto& model : models)
            Model::of(model)->close();
    }
};

namespace {

constexpr const char* extensionKey = "OLV.EOM.ModelStore";

// The file name in the canonical form of its folder, so that every spelling of one file is one
// model of the kernel.
std::string canonicalNewPath(const std::string& path) {
    // The file need not exist yet: weakly_canonical resolves the part of the path that exists and
    // normalises the rest. One error code serves both steps: when absolute fails, the second step
    // is skipped, the code stays set, and the check below reports it.
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    const auto canonical =
        error ? std::filesystem::path() : std::filesystem::weakly_canonical(absolute, error);
    if (error)
        fileError(FileAction::Create, path, error.message());
    return canonical.string();
}

// Unlike the path of a new file, this one must exist in full, since canonical fails on a missing
// component. That failure gets its own wording; others carry the system's message.
std::string canonicalExistingPath(const std::string& path) {
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    if (error)
        fileError(FileAction::Open, path,
                  error == std::errc::no_such_file_or_directory ? "it does not exist"
                                                                : error.message());
    return canonical.string();
}

// Tells an empty pointer from a foreign implementation of the interface, and names the argument by
// its role in the message. The reference is borrowed: it is good only while the caller's smart
// pointer holds the object.
StoredObjectHandle& requireHandle(const StoreAccess::StoredObject& object, const char* role) {
    StoredObjectHandle* handle = StoredObjectHandle::of(object.get());
    if (!handle)
        raise(ErrorCode::InvalidArgument,
              std::string("The ") + role +
                  (object ? " is not a stored object of the model store" : " is empty"));
    return *handle;
}

// Meshes and mesh bodies share one group; a kind not listed here, including one added later,
// counts as a data object.
std::int32_t groupOfKind(PersistenceFW::CAEData::StoredObjectKind kind) {
    switch (kind) {
    case PersistenceFW::CAEData::StoredObjectKind::Geometry:
        return EOMGeometryObjects;
    case PersistenceFW::CAEData::StoredObjectKind::Mesh:
    case PersistenceFW::CAEData::StoredObjectKind::MeshBody:
        return EOMMeshObjects;
    default:
        return EOMDataObjects;
    }
}

} // namespace

ModelStore::ModelStore(std::shared_ptr<State> state) : state_(std::move(state)) {}

ModelStore& ModelStore::forKernel(Kernel& kernel) {
    const auto extension = kernel.extension(extensionKey, [] {
        // The pointer is stored as void but keeps the deleter of ModelStore. The cast back below
        // is right only while this key is used for nothing but a ModelStore.
        return std::static_pointer_cast<void>(
            std::make_shared<ModelStore>(std::make_shared<State>()));
    });
    return *static_cast<ModelStore*>(extension.get());
}

OLVSmartPointer<IEOMModelInterface> ModelStore::createModel(const std::string& path) {
    checkFault("createModel");
    // An in-memory model has an empty path, so any number of them can be open: the duplicate
    // checks compare canonical paths, which an empty one does not match.
    if (path.empty()) {
        OLVSmartPointer<IEOMModelInterface> model(new Model(std::string()));
        std::lock_guard lock(state_->mutex);
        state_->models.push_back(model);
        return model;
    }
    const std::string canonical = canonicalNewPath(path);
    // The plain pointer reaches members that the interface lacks, while the smart pointer owns the
    // model and releases it if a later step throws.
    auto* created = new Model(canonical);
    OLVSmartPointer<IEOMModelInterface> model(created);
    // Held from the search to the push_back, so that two threads creating the same path cannot
    // both find it free.
    std::lock_guard lock(state_->mutex);
    for (const auto& open : state_->models)
        if (Model::of(open)->path() == canonical)
            fileError(FileAction::Create, canonical,
                      std::filesystem::exists(canonical) ? "it already exists"
                                                         : "a model of this kernel is open on it");
    {
        // createModelFile expects the caller to hold this mutex. The model joins the list only
        // after the file is written, so a failed creation leaves no entry behind.
        std::lock_guard modelLock(created->mutex());
        Store::createModelFile(*created);
    }
    state_->models.push_back(model);
    return model;
}

OLVSmartPointer<IEOMModelInterface> ModelStore::openModel(const std::string& path) {
    checkFault("openModel");
    const std::string canonical = canonicalExistingPath(path);
    // Loading happens under this lock too, so two threads opening one file get one model. A file
    // already open yields the same model, with its unsaved changes, and is not read again.
    std::lock_guard lock(state_->mutex);
    for (const auto& model : state_->models)
        if (Model::of(model)->path() == canonical)
            return model;
    OLVSmartPointer<IEOMModelInterface> model(
        new Model(canonical, Store::loadModelFile(canonical)));
    state_->models.push_back(model);
    return model;
}

void ModelStore::closeModel(const OLVSmartPointer<IEOMModelInterface>& model) {
    Model* target = Model::of(model);
    if (!target)
        raise(ErrorCode::InvalidArgument,
              "Cannot close a model that is not a model of the model store");
    {
        std::lock_guard lock(state_->mutex);
        const auto it = std::find(state_->models.begin(), state_->models.end(), model);
        if (it == state_->models.end()) {
            // A model missing from the list but still open must be listed by another store. One
            // that is already closed makes the call a no-op, so closing twice is harmless.
            if (target->isOpen())
                raise(ErrorCode::InvalidArgument, "Cannot close the model \"" + target->path() +
                                                      "\": it belongs to another kernel");
            return;
        }
        // Drops the store's reference only; the caller's keeps the model alive for the close
        // below, which runs after the list's mutex is released.
        state_->models.erase(it);
    }
    target->close();
}

std::vector<OLVSmartPointer<IEOMModelInterface>> ModelStore::openModels() {
    std::lock_guard lock(state_->mutex);
    return state_->models;
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
ModelStore::createStoredObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& parent,
                               const UnicodeString& typeName, const UnicodeString& name,
                               PersistenceFW::CAEData::StoredObjectKind kind) {
    return StoreAccess::createObject(parent,
                                     {typeName, name, kind, groupOfKind(kind), UnicodeString()});
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
ModelStore::resolveStoredObject(const OLVIService& service) {
    // Tries the most direct answer first: the service as a stored object, then the stored object
    // behind a live object, then a model's root. A live object ends the search even if it has no
    // stored object, and the result is then empty.
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
    narrow(stored, service, false);
    if (stored)
        return stored;
    OLVSmartPointer<IEOMObjectInterface> object;
    narrow(object, service, false);
    if (object) {
        narrow(stored, object->getDynObject(), false);
        return stored;
    }
    OLVSmartPointer<IEOMModelInterface> model;
    narrow(model, service, false);
    if (model)
        return model->getRootObject();
    return stored;
}

namespace StoreAccess {

StoredObject createObject(const StoredObject& parent, const NewObject& request) {
    checkFault("createObject");
    StoredObjectHandle& handle = requireHandle(parent, "parent of a new object");
    // The lock comes before liveNode, which requires it: otherwise another thread could delete the
    // parent between the check and the creation.
    std::lock_guard lock(handle.owner().mutex());
    Node& created = handle.owner().createNode(handle.liveNode(), request);
    return handle.owner().handleOf(created);
}

std::int32_t typeGroup(const StoredObject& object) {
    checkFault("typeGroup");
    StoredObjectHandle& handle = requireHandle(object, "object asked for its type group");
    std::lock_guard lock(handle.owner().mutex());
    return handle.liveNode().typeGroup;
}

UnicodeString variant(const StoredObject& object) {
    checkFault("variant");
    StoredObjectHandle& handle = requireHandle(object, "object asked for its variant");
    std::lock_guard lock(handle.owner().mutex());
    return handle.liveNode().variant;
}

std::uint64_t internalId(const StoredObject& object) {
    // No checkFault here, so with fault injection on, asking for an id does not count as a store
    // call.
    StoredObjectHandle& handle = requireHandle(object, "object asked for its internal id");
    std::lock_guard lock(handle.owner().mutex());
    return handle.liveNode().id;
}

StoredObject findChild(const StoredObject& parent, const UnicodeString& typeName,
                       const UnicodeString& name) {
    checkFault("findChild");
    StoredObjectHandle& handle = requireHandle(parent, "parent to search");
    std::lock_guard lock(handle.owner().mutex());
    const Node& node = handle.liveNode();
    // Only children with a name are in the hashed index. An empty name therefore takes the walk
    // below, which returns the first unnamed child of the type in creation order.
    if (!name.isEmpty()) {
        Node* child = node.members().named.find({typeName, name});
        return child ? handle.owner().handleOf(*child) : StoredObject();
    }
    for (Node* child : node.children())
        if (child->name.isEmpty() && child->typeName == typeName)
            return handle.owner().handleOf(*child);
    return {};
}

void setReference(const StoredObject& object, const UnicodeString& name,
                  const ObjectReference& reference, bool trackBacklink) {
    checkFault("setReference");
    StoredObjectHandle& handle = requireHandle(object, "object to hold a reference");
    std::lock_guard lock(handle.owner().mutex());
    handle.owner().setAttribute(handle.liveNode(), name, reference, trackBacklink);
}

// The hash must come from the same function as AttributeTable's own lookups, or probes with this
// key would miss attributes that are there.
AttributeKey::AttributeKey(const UnicodeString& name)
    : name_(name), hash_(Store::nameHash(Store::NameLess::view(name))) {}

bool setAttributeAndProbe(const StoredObject& object, const UnicodeString& name,
                          PersistenceFW::CAEData::AttributeValue&& value,
                          const AttributeKey& probe) {
    // Counts as a plain attribute write under fault injection. The write and the probe share one
    // lock, so no other thread can change the node between them, and the probe sees the state
    // after the write.
    checkFault("setAttributeValue");
    StoredObjectHandle& handle = requireHandle(object, "object to write");
    std::lock_guard lock(handle.owner().mutex());
    Node& node = handle.liveNode();
    handle.owner().setAttribute(node, name, std::move(value), true);
    return node.attributes.contains(probe.name(), probe.hash());
}

namespace {
template <class T> bool appendTo(const StoredObject& object, const UnicodeString& name, T value) {
    checkFault("appendToArray");
    StoredObjectHandle& handle = requireHandle(object, "object to append to");
    std::lock_guard lock(handle.owner().mutex());
    return handle.owner().appendToArray(handle.liveNode(), name, value);
}
} // namespace

bool appendToArray(const StoredObject& object, const UnicodeString& name, std::int32_t value) {
    return appendTo(object, name, value);
}

bool appendToArray(const StoredObject& object, const UnicodeString& name, std::uint32_t value) {
    return appendTo(object, name, value);
}

bool appendToArray(const StoredObject& object, const UnicodeString& name, double value) {
    return appendTo(object, name, value);
}

std::int32_t appendToText(const StoredObject& object, const UnicodeString& name,
                          const UnicodeString& text) {
    checkFault("appendToText");
    StoredObjectHandle& handle = requireHandle(object, "object to append to");
    std::lock_guard lock(handle.owner().mutex());
    return handle.owner().appendToText(handle.liveNode(), name, text);
}

std::vector<Referrer> referrersOf(const StoredObject& target, bool backlinkedOnly) {
    checkFault("referrersOf");
    StoredObjectHandle& handle = requireHandle(target, "target of references");
    Model& model = handle.owner();
    std::lock_guard lock(model.mutex());
    std::vector<Referrer> found;
    // Null means that nothing refers to this GUID, which is an ordinary result and gives an empty
    // list.
    const auto* referrers = model.referrersOf(handle.liveNode().guid);
    if (!referrers)
        return found;
    // Pairs come by creation number, then name: (5, "a"), (5, "b"), (9, "a"). The loop uses the
    // found node and the reference value without a null check, so it relies on the index naming
    // only existing nodes and attributes that hold references. Whoever changes an attribute or
    // deletes a node must update the index with it.
    for (const auto& [id, name] : *referrers) {
        Node* referrer = model.findNode(id);
        const Store::StoredAttribute& attribute = referrer->attributes.at(name);
        if (backlinkedOnly && !attribute.backlink())
            continue;
        found.push_back(Referrer{model.handleOf(*referrer), name,
                                 *attribute.get<ObjectReference>(), attribute.backlink()});
    }
    return found;
}

// Lets a caller group several store calls into one step; the mutex is recursive, so those calls
// can lock it again on the same thread. It does not ask for a live node, so a deleted object's
// model can still be locked. The lock points into the model, so the caller must keep the object or
// model referenced until it is released.
std::unique_lock<std::recursive_mutex> lockModelOf(const StoredObject& object) {
    return std::unique_lock(requireHandle(object, "object whose model to lock").owner().mutex());
}

} // namespace StoreAccess
} // namespace OLV::EOM
