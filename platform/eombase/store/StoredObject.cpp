/*
 * Gives callers a counted handle on one node of a model and turns calls on it into reads of the
 * node or changes made by the model. A typical call runs checkFault, takes the model's mutex, gets
 * the node through liveNode() and then works on it, so the helpers that return a Node& count on
 * that lock being held. Objects passed in are first resolved to handles by of(), then checked for
 * model and liveness. Containers, geometries, meshes and mesh bodies share this one class;
 * getInterface decides by the node's kind which of these faces it shows, and their data lives in
 * ordinary attributes and links between nodes.
 */
#include "StoreInternal.h"

#include "olv/pfw/Guid.h"

#include <cstdio>

namespace OLV::EOM::Store {

using PersistenceFW::CAEData::DynamicPersistentObjectSequence;
using PersistenceFW::CAEData::IContainerInterface;
using PersistenceFW::CAEData::IGenericContainerInterface;
using PersistenceFW::CAEData::IGeometryInterface;
using PersistenceFW::CAEData::IMeshBodyInterface;
using PersistenceFW::CAEData::IMeshInterface;
using PersistenceFW::CAEData::IMeshSequence;

namespace {

// The value of a stored attribute as the generic value a container query compares with; empty
// for the kinds a query cannot name.
OLVAny_24_8 asAny(const AttributeValue& value) {
    // Takes the element type from the array it is given, so one lambda serves both the int32 and
    // the double arrays. The elements are copied: the result shares nothing with the store.
    auto sequenceOf = [](const auto& array) {
        using T = typename std::decay_t<decltype(array)>::value_type;
        OLVSequence<T> sequence;
        sequence.elements().assign(array.begin(), array.end());
        return sequence;
    };
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return *v;
    if (const auto* v = std::get_if<UnicodeString>(&value))
        return *v;
    if (const auto* v = std::get_if<ArrayPtr1<std::int32_t>>(&value))
        return sequenceOf(*v);
    if (const auto* v = std::get_if<ArrayPtr1<double>>(&value))
        return sequenceOf(*v);
    if (const auto* v = std::get_if<OLVAny_24_8>(&value))
        return *v;
    // A reference, for one, ends here. An empty result makes queryValueMatches say no to any
    // wanted value that is not itself empty.
    return {};
}

bool queryValueMatches(const AttributeValue& stored, const OLVAny_24_8& wanted) {
    // An empty wanted value asks only that the attribute exists, which the caller has established
    // by finding it.
    if (wanted.isEmpty())
        return true;
    const OLVAny_24_8 have = asAny(stored);
    // A query may carry text as a UTF-8 std::string while the store keeps UnicodeString. The two
    // would be different types inside the generic value, so the wanted text is converted before
    // comparing.
    if (have.holds<UnicodeString>() && wanted.holds<std::string>())
        return have.get<UnicodeString>() == UnicodeString::fromUTF8(wanted.get<std::string>());
    return !have.isEmpty() && have == wanted;
}

// The conditions are joined by "and"; an empty type name or name pattern sets no condition. The
// pattern is compared with the whole name for equality, and an object without a name fails any
// pattern that is not empty.
bool queryMatches(const Node& node, const ContainerQuery& query) {
    if (!query.typeName.isEmpty() && node.typeName != query.typeName)
        return false;
    if (!query.namePattern.isEmpty() && node.name != query.namePattern)
        return false;
    for (std::size_t i = 0; i < query.attributeNames.size(); ++i) {
        const auto it = node.attributes.find(query.attributeNames[i]);
        if (it == node.attributes.end())
            return false;
        // Values pair with names by index, and names beyond the last value are tested for presence
        // only. With three names and one value, the first attribute must match and the other two
        // need only exist. view() is enough here because the caller holds the model's lock for the
        // whole comparison.
        if (i < query.attributeValues.size() &&
            !queryValueMatches(it->view(), query.attributeValues[i]))
            return false;
    }
    return true;
}

// For refusals that come back to the caller as a result, as in findObjects, addObject and
// removeObject; liveNode and sameModelNode raise instead.
OLVResult_24_8 failure(std::int32_t code, const std::string& text) {
    return OLVResult_24_8(code, text);
}

// Zero-padding to eight digits makes the order of names the order of numbers: 2 gives 00000002 and
// 10 gives 00000010, where plain 10 would sort before 2. getMeshes relies on this when it walks
// the sorted attributes. The width is a minimum, so the order holds up to 99999999.
UnicodeString meshAttributeName(std::size_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%08zu", number);
    return UnicodeString(geometryMeshPrefix) + UnicodeString(digits, -1, US_INV);
}

} // namespace

// Sharing ownership of the node keeps its data in memory while the handle exists, even after the
// object has left the model. That is why a handle can outlive its object and still answer for its
// GUID, type name and kind.
StoredObjectHandle::StoredObjectHandle(Model& model, std::shared_ptr<Node> node)
    : instanceId_(nextInstanceId()), model_(&model), modelReference_(&model),
      node_(std::move(node)) {}

StoredObjectHandle*
StoredObjectHandle::of(const OLVSmartPointer<IPersistentObjectInterface>& object) {
    return of(object.get());
}

// Asks through getInterface with the store's own identifier, so an empty pointer and an object
// from elsewhere both give null. getInterface adds no reference, so the result is borrowed: the
// caller's own reference must keep the object alive while it is used. The cast back from void* is
// valid because getInterface stores `this` unconverted for that identifier.
StoredObjectHandle* StoredObjectHandle::of(IPersistentObjectInterface* object) {
    void* found = nullptr;
    if (!object || object->getInterface(storedObjectHandleIid, &found) != OLV_INTERFACE_FOUND)
        return nullptr;
    return static_cast<StoredObjectHandle*>(found);
}

// Call with the model's lock held, and use the reference only while it is held: otherwise the
// object could be deleted between the check and the use.
Node& StoredObjectHandle::liveNode() const {
    if (!node_->alive)
        raise(ErrorCode::NotInModel,
              "The stored object " + describe(*node_) + " is no longer in its model");
    return *node_;
}

// Resolves an argument to a node that may be linked with this one. The model is compared before
// liveness because the lock held by the caller is this model's, and it says nothing about the
// state of another model's nodes. `role` only words the message, as in "new parent" or "owner".
Node& StoredObjectHandle::sameModelNode(const OLVSmartPointer<IPersistentObjectInterface>& object,
                                        const char* role) const {
    StoredObjectHandle* other = of(object);
    if (!other)
        raise(ErrorCode::InvalidArgument,
              std::string("The ") + role + " given to " + describe(*node_) +
                  (object.isNull() ? " is empty" : " is not a stored object of this store"));
    if (&other->owner() != model_)
        raise(ErrorCode::InvalidArgument, std::string("The ") + role + " " +
                                              describe(*other->node_) +
                                              " belongs to another model than " + describe(*node_));
    return other->liveNode();
}

void StoredObjectHandle::addReference() {
    // Relaxed order is enough for an increment: it publishes no data, and the ordering that
    // matters happens on release.
    references_.fetch_add(1, std::memory_order_relaxed);
}

void StoredObjectHandle::releaseReference(std::int32_t& remaining) {
    // Only the last release takes the model's lock: the model hands this handle out again under
    // that lock, so the handle must leave the node before a new reference could be taken.
    std::int32_t count = references_.load(std::memory_order_relaxed);
    // A failed exchange reloads `count`, so the loop condition is tested again on the fresh value.
    // From 3 it goes to 2 and returns without the lock; once the count reads 1, the loop ends
    // without a decrement and the locked path takes over.
    while (count > 1)
        if (references_.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
            remaining = count - 1;
            return;
        }
    std::unique_lock lock(model_->mutex());
    // The count is taken again under the lock, since the model may have handed the handle out
    // after it was read as 1. In that case it is now 2, the subtraction leaves 1, and the handle
    // must live on.
    remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining > 0)
        return;
    if (node_->handle == this)
        node_->handle = nullptr;
    // Unlocked before the delete because the handle's members go with it, among them its reference
    // to the model: the mutex must not be held, nor touched afterwards, if the model goes too.
    lock.unlock();
    delete this;
}

std::int32_t StoredObjectHandle::getInterface(const OLVUUID& id, void** out) {
    // The store's own identifier first: the store asks it on every call that takes a handle.
    const StoredObjectKind kind = node_->kind;
    // Each branch converts `this` to the interface asked for, since the caller will read the void*
    // as exactly that type and base classes may sit at different addresses. The service interface
    // is reached through one named base, so that its address is the same each time. No reference
    // is added, and `out` is left untouched when the interface is not found. A container,
    // geometry, mesh or body interface is granted only to a node of that kind.
    if (id == storedObjectHandleIid)
        *out = this;
    else if (id == OLVIServiceInterface::iid)
        *out = static_cast<OLVIServiceInterface*>(
            static_cast<IDynamicPersistentObjectInterface*>(this));
    else if (id == IPersistentObjectInterface::iid)
        *out = static_cast<IPersistentObjectInterface*>(this);
    else if (id == IDynamicPersistentObjectInterface::iid)
        *out = static_cast<IDynamicPersistentObjectInterface*>(this);
    else if (id == IGenericContainerInterface::iid && kind == StoredObjectKind::GenericContainer)
        *out = static_cast<IGenericContainerInterface*>(this);
    else if (id == IContainerInterface::iid && kind == StoredObjectKind::GenericContainer)
        *out = static_cast<IContainerInterface*>(this);
    else if (id == IGeometryInterface::iid && kind == StoredObjectKind::Geometry)
        *out = static_cast<IGeometryInterface*>(this);
    else if (id == IMeshInterface::iid && kind == StoredObjectKind::Mesh)
        *out = static_cast<IMeshInterface*>(this);
    else if (id == IMeshBodyInterface::iid && kind == StoredObjectKind::MeshBody)
        *out = static_cast<IMeshBodyInterface*>(this);
    else
        return OLV_INTERFACE_NOT_FOUND;
    return OLV_INTERFACE_FOUND;
}

std::string StoredObjectHandle::getServiceName() {
    return "OLV.PersistenceFW.CAEData.StoredObject";
}

// The number is drawn when the handle is constructed, so it identifies the handle and not the
// stored object; use the GUID for the latter.
std::int64_t StoredObjectHandle::getInstanceID() {
    return instanceId_;
}

OLVResult_24_8 StoredObjectHandle::getObjectName(UnicodeString& name) {
    checkFault("getObjectName");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    // An object without a name answers with its GUID as text, so the caller gets something to
    // show. name() returns the empty name as it is.
    name = node.name.isEmpty()
               ? UnicodeString::fromUTF8(PersistenceFW::CAEData::guidToString(node.guid))
               : node.name;
    return {};
}

// The GUID, type name and kind never change, so they stay readable once the object is gone;
// caches keyed by GUID rely on that to forget the object.
OLVResult_24_8 StoredObjectHandle::getObjectGUID(GUIDDATA& guid) {
    guid = node_->guid;
    return {};
}

OLVResult_24_8 StoredObjectHandle::getObjectTypeName(UnicodeString& typeName) {
    typeName = node_->typeName;
    return {};
}

GUIDDATA StoredObjectHandle::guid() {
    return node_->guid;
}

UnicodeString StoredObjectHandle::typeName() {
    return node_->typeName;
}

StoredObjectKind StoredObjectHandle::storedKind() {
    return node_->kind;
}

UnicodeString StoredObjectHandle::name() {
    checkFault("name");
    std::lock_guard lock(model_->mutex());
    return liveNode().name;
}

void StoredObjectHandle::setName(const UnicodeString& name) {
    checkFault("setName");
    std::lock_guard lock(model_->mutex());
    model_->rename(liveNode(), name);
}

OLVSmartPointer<IEOMModelInterface> StoredObjectHandle::model() {
    std::lock_guard lock(model_->mutex());
    // Called for its check alone: a handle whose object is gone raises here instead of giving out
    // the model.
    liveNode();
    return modelReference_;
}

StoredObject StoredObjectHandle::parent() {
    checkFault("parent");
    std::lock_guard lock(model_->mutex());
    Node* parent = liveNode().parent;
    return parent ? model_->handleOf(*parent) : StoredObject();
}

void StoredObjectHandle::setParent(const StoredObject& parent) {
    checkFault("setParent");
    std::lock_guard lock(model_->mutex());
    Node& node = liveNode();
    // An empty parent is refused by sameModelNode, so this call cannot be used to detach an object
    // from its parent.
    model_->reparent(node, sameModelNode(parent, "new parent"));
}

DynamicPersistentObjectSequence StoredObjectHandle::children() {
    checkFault("children");
    std::lock_guard lock(model_->mutex());
    // A snapshot: the handles are gathered under the lock, and later changes to the children do
    // not show in the list.
    DynamicPersistentObjectSequence all;
    for (Node* child : liveNode().children())
        all.push_back(model_->handleOf(*child));
    return all;
}

StoredObject StoredObjectHandle::container() {
    checkFault("container");
    std::lock_guard lock(model_->mutex());
    Node* container = liveNode().container;
    return container ? model_->handleOf(*container) : StoredObject();
}

bool StoredObjectHandle::isAlive() {
    std::lock_guard lock(model_->mutex());
    // Reads the flag directly, because liveNode() would raise in just the case the caller is
    // asking about.
    return node_->alive;
}

void StoredObjectHandle::deleteObject() {
    checkFault("deleteObject");
    std::lock_guard lock(model_->mutex());
    model_->deleteSubtree(liveNode());
}

AttributeValue StoredObjectHandle::getAttributeValue(const UnicodeString& name) {
    checkFault("getAttributeValue");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    const auto it = node.attributes.find(name);
    // A missing attribute gives the empty value, not an error. copy() and not view(): the value
    // outlives the lock, so it must not share an array with the store.
    return it == node.attributes.end() ? AttributeValue() : it->copy();
}

// The value is passed by value and moved on, so that an array nobody else holds can be taken over
// without copying it; StoredAttribute copies an array that is still shared.
void StoredObjectHandle::setAttributeValue(const UnicodeString& name, AttributeValue value) {
    checkFault("setAttributeValue");
    std::lock_guard lock(model_->mutex());
    model_->setAttribute(liveNode(), name, std::move(value), true);
}

void StoredObjectHandle::removeAttribute(const UnicodeString& name) {
    checkFault("removeAttribute");
    std::lock_guard lock(model_->mutex());
    model_->removeAttribute(liveNode(), name);
}

OLVSequence<AttributeEntry> StoredObjectHandle::listAttributes() {
    checkFault("listAttributes");
    std::lock_guard lock(model_->mutex());
    OLVSequence<AttributeEntry> all;
    // The entries are copied while the lock is held, for the same reason as in getAttributeValue.
    for (const auto* entry : sortedAttributes(liveNode()))
        all.push_back(AttributeEntry{entry->name(), entry->copy()});
    return all;
}

void StoredObjectHandle::setAttributeFlag(std::uint8_t flag, bool set) {
    checkFault("setAttributeFlag");
    std::lock_guard lock(model_->mutex());
    model_->setFlag(liveNode(), flag, set);
}

bool StoredObjectHandle::checkAttributeFlag(std::uint8_t flag) {
    checkFault("checkAttributeFlag");
    std::lock_guard lock(model_->mutex());
    return liveNode().flags.test(flag);
}

AttributeFlagBits StoredObjectHandle::attributeFlags() {
    checkFault("attributeFlags");
    std::lock_guard lock(model_->mutex());
    return liveNode().flags;
}

OLVSmartPointer<IEOMObjectInterface> StoredObjectHandle::liveWrapper() {
    // The wrapper is resolved outside the lock: taking a reference on it is its own business.
    OLVSmartPointer<OLVIWeakReferenceInterface> weak;
    {
        std::lock_guard lock(model_->mutex());
        if (!node_->alive)
            return {};
        // Copying the smart pointer keeps the weak reference itself alive once the lock is gone,
        // even if setLiveWrapper replaces it meanwhile.
        weak = node_->liveWrapper;
    }
    OLVSmartPointer<IEOMObjectInterface> wrapper;
    // The result stays empty if no wrapper was set. Callers must expect that, as they must for a
    // deleted object, which gives an empty pointer here and does not raise.
    if (weak)
        narrow(wrapper, weak->getService(), false);
    return wrapper;
}

void StoredObjectHandle::setLiveWrapper(const OLVSmartPointer<IEOMObjectInterface>& wrapper) {
    checkFault("setLiveWrapper");
    OLVSmartPointer<OLVIWeakReferenceInterface> weak;
    // An empty wrapper skips this block and clears the stored weak reference below. The wrapper is
    // questioned before the lock is taken, so its code does not run under the model's mutex.
    if (wrapper) {
        OLVSmartPointer<OLVIWeakReferenceSupportInterface> support;
        narrow(support, wrapper, false);
        if (!support)
            raise(ErrorCode::InvalidArgument,
                  "The wrapper given to " + describe(*node_) + " offers no weak reference");
        weak = support->getWeakReference();
    }
    std::lock_guard lock(model_->mutex());
    // After the swap `weak` holds the previous weak reference. It was declared before the lock and
    // is therefore destroyed after it, so letting go of the old one happens outside the mutex.
    liveNode().liveWrapper.swap(weak);
}

OLVResult_24_8 StoredObjectHandle::getContainerName(UnicodeString& name) {
    return getObjectName(name);
}

OLVResult_24_8 StoredObjectHandle::findObjects(const ContainerQuery& query,
                                               DynamicPersistentObjectSequence& objects) {
    checkFault("findObjects");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    // Values pair with names by index, so a surplus value would belong to no attribute. Fewer
    // values than names is allowed.
    if (query.attributeValues.size() > query.attributeNames.size())
        return failure(ErrorCode::InvalidArgument,
                       "The query given to " + describe(node) + " has " +
                           std::to_string(query.attributeValues.size()) + " attribute values for " +
                           std::to_string(query.attributeNames.size()) + " attribute names");
    DynamicPersistentObjectSequence found;
    // Looks at the container's own members only, not at what those may contain in turn.
    for (const auto& entry : node.members().contained)
        if (queryMatches(*entry.second, query))
            found.push_back(model_->handleOf(*entry.second));
    // Assigned at the very end, so a refused query or an exception leaves the caller's sequence as
    // it was.
    objects = std::move(found);
    return {};
}

OLVResult_24_8 StoredObjectHandle::addObject(const StoredObject& object) {
    checkFault("addObject");
    std::lock_guard lock(model_->mutex());
    Node& container = liveNode();
    StoredObjectHandle* other = of(object);
    // Tested left to right: no handle, another model, then no longer alive. Unlike setParent,
    // which raises for these cases, this returns them as a failure.
    if (!other || &other->owner() != model_ || !other->node_->alive)
        return failure(ErrorCode::InvalidArgument,
                       "The container " + describe(container) +
                           " takes only objects alive in its own model");
    if (other == this)
        return failure(ErrorCode::InvalidArgument,
                       "The container " + describe(container) + " cannot hold itself");
    model_->addToContainer(container, *other->node_);
    return {};
}

OLVResult_24_8 StoredObjectHandle::removeObject(const StoredObject& object) {
    checkFault("removeObject");
    std::lock_guard lock(model_->mutex());
    Node& container = liveNode();
    StoredObjectHandle* other = of(object);
    // One comparison covers an object held by another container, one held by none and one of
    // another model, since none of them points to this node as its container.
    if (!other || other->node_->container != &container) {
        const std::string what = other
                                     ? describe(*other->node_)
                                     : std::string(object ? "a foreign object" : "an empty object");
        return failure(ErrorCode::NotHeld, "The container " + describe(container) +
                                               " does not hold the object " + what);
    }
    model_->removeFromContainer(*other->node_);
    return {};
}

OLVResult_24_8 StoredObjectHandle::getMeshes(IMeshSequence& meshes) {
    checkFault("getMeshes");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    std::vector<Node*> found;
    // A geometry names its meshes in numbered attributes of its own. A mesh body keeps no such
    // list: its meshes are found backwards, from the objects whose owner attribute refers to it.
    if (node.kind == StoredObjectKind::Geometry) {
        const UnicodeString prefix(geometryMeshPrefix);
        // Sorted, so that the meshes come in the order of their numbers. An attribute that is no
        // reference, or whose target is not found in the model, is passed over.
        for (const auto* entry : sortedAttributes(node))
            if (entry->name().startsWith(prefix))
                if (const auto* reference = entry->get<ObjectReference>())
                    if (Node* mesh = model_->findNode(reference->target))
                        found.push_back(mesh);
    } else if (const auto* referrers = model_->referrersOf(node.guid)) {
        // Referrers come by creation number: the body's meshes in the order they were made.
        const UnicodeString owner(meshOwnerAttribute);
        // Other objects may refer to the body through other attributes, so only the owner
        // attribute counts, and only when a mesh carries it.
        for (const auto& [id, attributeName] : *referrers)
            if (attributeName == owner)
                if (Node* mesh = model_->findNode(id); mesh && mesh->kind == StoredObjectKind::Mesh)
                    found.push_back(mesh);
    }
    IMeshSequence all;
    for (Node* mesh : found) {
        OLVSmartPointer<IMeshInterface> typed;
        // The geometry branch has not checked the kind of what it found. A target that is no mesh
        // does not offer this interface and is dropped here.
        narrow(typed, model_->handleOf(*mesh), false);
        if (typed)
            all.push_back(typed);
    }
    meshes = std::move(all);
    return {};
}

OLVResult_24_8 StoredObjectHandle::addMesh(const OLVSmartPointer<IMeshInterface>& mesh) {
    checkFault("addMesh");
    OLVSmartPointer<IPersistentObjectInterface> stored;
    // If the mesh is empty or offers no persistent object interface, `stored` stays empty and
    // sameModelNode raises for it below.
    narrow(stored, mesh, false);
    std::lock_guard lock(model_->mutex());
    Node& geometry = liveNode();
    Node& meshNode = sameModelNode(stored, "mesh");
    const UnicodeString prefix(geometryMeshPrefix);
    std::size_t count = 0;
    // One pass does two jobs: it counts the mesh attributes and looks for this mesh among them.
    // With meshes numbered 0 and 1 present, the count ends at 2 and the new attribute's name ends
    // in 00000002.
    for (const auto& attribute : geometry.attributes) {
        if (!attribute.name().startsWith(prefix))
            continue;
        ++count;
        // Adding a mesh the geometry already refers to succeeds and changes nothing, so it is not
        // listed twice.
        if (const auto* reference = attribute.get<ObjectReference>();
            reference && reference->target == meshNode.guid)
            return {};
    }
    model_->setAttribute(geometry, meshAttributeName(count), ObjectReference{meshNode.guid, count},
                         false);
    return {};
}

OLVResult_24_8
StoredObjectHandle::getOwnerObject(OLVSmartPointer<IPersistentObjectInterface>& owner) {
    checkFault("getOwnerObject");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    OLVSmartPointer<IPersistentObjectInterface> found;
    const auto it = node.attributes.find(UnicodeString(meshOwnerAttribute));
    // No owner attribute, an attribute that is no reference and a target no longer in the model
    // all give an empty owner with a successful result.
    if (it != node.attributes.end())
        if (const auto* reference = it->get<ObjectReference>())
            if (Node* ownerNode = model_->findNode(reference->target))
                found = model_->handleOf(*ownerNode);
    owner = std::move(found);
    return {};
}

OLVResult_24_8
StoredObjectHandle::setOwnerObject(const OLVSmartPointer<IPersistentObjectInterface>& owner) {
    checkFault("setOwnerObject");
    std::lock_guard lock(model_->mutex());
    Node& node = liveNode();
    // An empty owner takes the attribute away, after which getOwnerObject answers with an empty
    // pointer.
    if (owner.isNull()) {
        model_->removeAttribute(node, UnicodeString(meshOwnerAttribute));
        return {};
    }
    Node& ownerNode = sameModelNode(owner, "owner");
    // This attribute is the only record of ownership made here: getMeshes on the body finds the
    // mesh through it, so there is no second list to keep in step.
    model_->setAttribute(node, UnicodeString(meshOwnerAttribute),
                         ObjectReference{ownerNode.guid, 0}, false);
    return {};
}

OLVResult_24_8 StoredObjectHandle::getNodeIDs(ArrayPtr1<std::int64_t>& nodeIds) {
    checkFault("getNodeIDs");
    std::lock_guard lock(model_->mutex());
    const Node& node = liveNode();
    ArrayPtr1<std::int64_t> ids;
    const auto it = node.attributes.find(UnicodeString(meshNodeIdsAttribute));
    if (it != node.attributes.end())
        if (const auto* any = it->get<OLVAny_24_8>();
            any && any->holds<OLVSequence<std::int64_t>>()) {
            const auto& values = any->get<OLVSequence<std::int64_t>>();
            // A new array of the sequence's size, filled by copying, so the caller can change it
            // without touching the stored ids.
            ids = ArrayPtr1<std::int64_t>(values.size());
            std::copy(values.begin(), values.end(), ids.data());
        }
    nodeIds = std::move(ids);
    return {};
}

OLVResult_24_8 StoredObjectHandle::setNodeIDs(const ArrayPtr1<std::int64_t>& nodeIds) {
    checkFault("setNodeIDs");
    std::lock_guard lock(model_->mutex());
    Node& node = liveNode();
    // Null and empty differ: a null array removes the attribute, while an array of length zero is
    // stored as an empty sequence.
    if (nodeIds.isNull()) {
        model_->removeAttribute(node, UnicodeString(meshNodeIdsAttribute));
        return {};
    }
    OLVSequence<std::int64_t> values;
    // The elements are copied, so changes the caller later makes to its array do not reach the
    // store.
    values.elements().assign(nodeIds.begin(), nodeIds.end());
    model_->setAttribute(node, UnicodeString(meshNodeIdsAttribute), OLVAny_24_8(std::move(values)),
                         false);
    return {};
}

} // namespace OLV::EOM::Store
