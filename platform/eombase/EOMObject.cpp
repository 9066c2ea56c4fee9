// EOMObject: construction, interface lookup and the common operations of identity, the tree,
// references and back-links, the trash bin, tags, extension data, display attributes and the
// generic, variable-array and external-blob attributes. The dependency graph and the other
// operations are in EOMObjectGraph.cpp.
#include "olv/eom/EOMObject.h"

#include "ObjectSupport.h"
#include "olv/eom/StoreAccess.h"
#include "olv/pfw/Guid.h"

#include "olv/kernel/Kernel.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace OLV::EOM {

using PersistenceFW::CAEData::AttributeEntry;
using PersistenceFW::CAEData::AttributeKind;
using PersistenceFW::CAEData::attributeKindName;
using PersistenceFW::CAEData::AttributeValue;
using PersistenceFW::CAEData::DynamicPersistentObjectSequence;
using PersistenceFW::CAEData::guidToString;
using PersistenceFW::CAEData::IGenericContainerInterface;
using PersistenceFW::CAEData::kindOf;
using PersistenceFW::CAEData::ObjectReference;
using PersistenceFW::CAEData::StoredObjectKind;
using namespace BaseInternal;
using namespace ObjectSupport;
namespace Names = ObjectData::Names;

namespace {

// Separates the names of a full name.
const UnicodeString fullNameSeparator = OLV_USTR_ALIAS(u"/");

// The stable 32-bit id of a type: FNV-1a over the UTF-8 bytes of its name.
std::uint32_t typeIdOf(const UnicodeString& typeName) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : narrowText(typeName)) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

bool isModelRoot(const StoredObject& stored) {
    return stored.isNull() || stored->storedKind() == StoredObjectKind::ModelRoot;
}

template <class T> OLVSequence<T> sequenceOf(const T* values, std::size_t count) {
    OLVSequence<T> sequence;
    sequence.elements().assign(values, values + count);
    return sequence;
}

template <class Sequence>
Sequence wrapAll(const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                 const DynamicPersistentObjectSequence& stored) {
    Sequence objects;
    for (const auto& s : stored)
        objects.push_back(wrap(manager, s));
    return objects;
}

// The distinct referrers of a target, in the store's order, whose type is `typeName` (any type
// when empty).
DynamicPersistentObjectSequence referrersOfType(const StoredObject& target, bool backlinkedOnly,
                                                const UnicodeString& typeName) {
    DynamicPersistentObjectSequence result;
    std::set<GUIDDATA> seen;
    for (const auto& referrer : StoreAccess::referrersOf(target, backlinkedOnly)) {
        if (!typeName.isEmpty() && referrer.object->typeName() != typeName)
            continue;
        if (seen.insert(referrer.object->guid()).second)
            result.push_back(referrer.object);
    }
    return result;
}

// The tracked references to `target` from objects outside `excluded`.
std::vector<StoreAccess::Referrer> backlinksFromOutside(const StoredObject& target,
                                                        const std::set<GUIDDATA>& excluded) {
    std::vector<StoreAccess::Referrer> result;
    for (auto& referrer : StoreAccess::referrersOf(target, true))
        if (!excluded.contains(referrer.object->guid()))
            result.push_back(std::move(referrer));
    return result;
}

// The object and everything below it, the object first.
std::vector<StoredObject> subtreeOf(const StoredObject& top) {
    std::vector<StoredObject> all{top};
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DynamicPersistentObjectSequence children = all[i]->children();
        all.insert(all.end(), children.begin(), children.end());
    }
    return all;
}

// Display attributes: colour and transparency per object, visibility and render style per
// index; each with its set flag.
UnicodeString displayName(const char16_t* field) {
    return Names::displayPrefix + UnicodeString(field);
}
UnicodeString displayName(const char16_t* field, std::uint8_t index) {
    return displayName(field) + u":" + numberText(index);
}
std::int64_t readDisplay(const StoredObject& stored, const UnicodeString& name) {
    return ObjectData::getInt64(stored, name, 0);
}
void writeDisplay(const StoredObject& stored, const UnicodeString& name, std::int64_t value) {
    ObjectData::setInt64(stored, name, value);
}

// External blobs: the attribute holds the file paths (what getAttribute answers); the blob
// names, sizes and copy flags are kept beside it. Files are neither read nor copied here.
struct BlobRecords {
    std::vector<UnicodeString> names;
    std::vector<UnicodeString> paths;
    std::vector<std::int64_t> sizes;
    std::vector<std::int64_t> copies;
};

UnicodeString blobName(const UnicodeString& attribute, const char16_t* field) {
    return Names::blobPrefix + attribute + u":" + UnicodeString(field);
}

UnicodeString fileNameOf(const UnicodeString& path) {
    const std::int32_t slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : UnicodeString(path, slash + 1);
}

BlobRecords readBlobs(const StoredObject& stored, const UnicodeString& attribute) {
    BlobRecords records;
    AttributeValue value = stored->getAttributeValue(attribute);
    if (std::holds_alternative<std::monostate>(value))
        return records;
    const auto* any = std::get_if<OLVAny_24_8>(&value);
    if (!any || !any->holds<OLVSequence<UnicodeString>>())
        raiseKindMismatch(stored, attribute, kindOf(value), "an external blob attribute");
    const auto& paths = any->get<OLVSequence<UnicodeString>>();
    records.paths.assign(paths.begin(), paths.end());
    records.names = ObjectData::getTexts(stored, blobName(attribute, u"names"));
    records.sizes = ObjectData::getInt64s(stored, blobName(attribute, u"sizes"));
    records.copies = ObjectData::getInt64s(stored, blobName(attribute, u"copies"));
    const std::size_t n = records.paths.size();
    records.names.resize(n);
    records.sizes.resize(n);
    records.copies.resize(n);
    return records;
}

void writeBlobs(const StoredObject& stored, const UnicodeString& attribute,
                const BlobRecords& records) {
    stored->setAttributeValue(attribute,
                              OLVAny_24_8(sequenceOf(records.paths.data(), records.paths.size())));
    ObjectData::setTexts(stored, blobName(attribute, u"names"), records.names);
    ObjectData::setInt64s(stored, blobName(attribute, u"sizes"), records.sizes);
    ObjectData::setInt64s(stored, blobName(attribute, u"copies"), records.copies);
}

std::vector<UnicodeString> toVector(const OLVSequence<UnicodeString>& texts) {
    return {texts.begin(), texts.end()};
}

// The type code of an extension value's kind: the kernel's predefined codes for services and
// text lists, a named code "OLV.<kind>" for the others.
OLVTypeCode_24_8 typeCodeOfKind(OLVAny_24_8::Kind kind) {
    if (kind == OLVAny_24_8::Kind::Service)
        return getTC_OLV_OLVIService_24_8();
    if (kind == OLVAny_24_8::Kind::UStringSequence)
        return getTC_OLV_OLVUStringSequence_24_8();
    return getCachedTypeCode_24_8(std::string("OLV.") + OLVAny_24_8::kindName(kind), false);
}

GUIDDATA guidOfPersistent(const OLVSmartPointer<IPersistentObjectInterface>& object) {
    GUIDDATA guid;
    if (object.isNull())
        return guid;
    if (OLVResult_24_8 r = object->getObjectGUID(guid); r.failed())
        throwFromResult(r);
    return guid;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and interfaces

EOMObject::EOMObject(OLVIServiceAccess* serviceAccess,
                     const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
                     const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
                     ConstructOption option)
    : serviceAccess_(serviceAccess), manager_(manager), stored_(stored), option_(option) {
    if (stored_.isNull())
        raise(NoStoredObject, manager_.isNull()
                                  ? std::string("An object-model object has no stored object")
                                  : "An object-model object of type " +
                                        quoted(manager_->getObjectTypeName()) +
                                        " has no stored object");
}

EOMObject::~EOMObject() = default;

// Asked first by the object's tie for every identifier; answers only what an extension factory
// of the manager offers, and skips the lookup while no manager has any.
std::int32_t EOMObject::getInterface(const OLVUUID& id, void** out) {
    if (!out || manager_.isNull() || !anyExtensionFactory())
        return OLV_INTERFACE_NOT_FOUND;
    const std::string name = interfaceNameOf(id);
    if (name.empty())
        return OLV_INTERFACE_NOT_FOUND;
    OLVIService factory = manager_->getExtensionFactory(wideText(name));
    if (factory.isNull())
        return OLV_INTERFACE_NOT_FOUND;
    return factory->getInterface(id, out);
}

// The extension factory registered for the identifier's name serves the aggregate. A factory
// that is a service provider is asked for the service named by the context, and that service is
// the aggregate; any other factory is the aggregate itself.
OLVResult_24_8 EOMObject::getAggregatedInterface(const OLVUUID& id, const std::string& context,
                                                 OLVIService& service, AggregationType& type,
                                                 OLVUUIDSequence& identifiers) {
    const std::string name = interfaceNameOf(id);
    OLVIService factory;
    if (!manager_.isNull() && !name.empty())
        factory = manager_->getExtensionFactory(wideText(name));
    if (factory.isNull()) {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%016llx-%016llx",
                      static_cast<unsigned long long>(id.first),
                      static_cast<unsigned long long>(id.second));
        return OLVResult_24_8(NotFound, "No extension factory offers the interface " +
                                            (name.empty() ? std::string(digits) : name) +
                                            " for the object " + describe(stored_));
    }
    OLVSmartPointer<OLVIServiceProviderInterface> provider;
    narrow(provider, factory, false);
    if (!provider.isNull() && !context.empty()) {
        OLVResult_24_8 result;
        service = provider->getService(context, "", result);
        if (service.isNull())
            return result.failed()
                       ? result
                       : OLVResult_24_8(NotFound, "The extension service " + context + " is empty");
    } else {
        service = factory;
    }
    type = AggregationType::Delegate;
    identifiers = OLVUUIDSequence{id};
    return OLVResult_24_8();
}

void EOMObject::reportAggregationError(const OLVResult_24_8& result) {
    KernelLog::write("Aggregation failed for the object " + describe(stored_) + ": " +
                     result.toString(1, 1));
}

OLVSmartPointer<IEOMObjectInterface> EOMObject::getSelf() const {
    void* found = nullptr;
    if (!serviceAccess_ ||
        serviceAccess_->getInterface(IEOMObjectInterface::iid, &found) != OLV_INTERFACE_FOUND)
        return {};
    return OLVSmartPointer<IEOMObjectInterface>(static_cast<IEOMObjectInterface*>(found));
}

// ---------------------------------------------------------------------------------------------
// Identity

UnicodeString EOMObject::getName() {
    return stored_->name();
}

UnicodeString EOMObject::getNameWithGUID() {
    return stored_->name() + u" " + wideText(guidToString(stored_->guid()));
}

void EOMObject::setName(const UnicodeString& name) {
    auto lock = StoreAccess::lockModelOf(stored_);
    if (StoredObject parent = stored_->parent(); !parent.isNull()) {
        StoredObject holder = StoreAccess::findChild(parent, stored_->typeName(), name);
        if (!holder.isNull() && holder->guid() != stored_->guid())
            raise(NameTaken, "An object of type " + quoted(stored_->typeName()) + " named " +
                                 quoted(name) + " already exists under " + describe(parent));
    }
    stored_->setName(name);
}

UnicodeString EOMObject::getTypeName() {
    return stored_->typeName();
}
GUIDDATA EOMObject::getGUID() {
    return stored_->guid();
}
std::uint64_t EOMObject::getInternalID() {
    return StoreAccess::internalId(stored_);
}

bool EOMObject::compareGUID(const OLVSmartPointer<IEOMObjectInterface>& other) {
    return !other.isNull() && other->getGUID() == stored_->guid();
}

std::int32_t EOMObject::compareGUIDs(GUIDDATA first, GUIDDATA second) {
    const auto order = first <=> second;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The names from the object just below the model root down to this object, joined by "/".
UnicodeString EOMObject::getFullName() {
    std::vector<UnicodeString> names;
    for (StoredObject at = stored_; !isModelRoot(at); at = at->parent())
        names.push_back(at->name());
    UnicodeString fullName;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!fullName.isEmpty() || name != names.rbegin())
            fullName += fullNameSeparator;
        fullName += *name;
    }
    return fullName;
}

// The instance names from the outermost instance down to `instance`, then the full name, all
// joined by "/".
UnicodeString
EOMObject::getFullInstanceTreeName(const OLVSmartPointer<IEOMInstanceInterface>& instance) {
    std::vector<UnicodeString> names;
    std::set<IEOMInstanceInterface*> seen;
    for (OLVSmartPointer<IEOMInstanceInterface> at = instance;
         !at.isNull() && seen.insert(at.get()).second; at = at->getParentInstance())
        names.push_back(at->getInstanceName());
    UnicodeString text;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        text += *name + fullNameSeparator;
    return text + getFullName();
}

UnicodeString EOMObject::getInterfaceName() {
    return manager_.isNull() ? UnicodeString() : manager_->getObjectInterfaceName();
}

bool EOMObject::isDynamicObject() {
    return true;
}
bool EOMObject::isCoreObject() {
    return false;
}
OLVSmartPointer<IPersistentObjectInterface> EOMObject::getCoreObject() {
    return OLVSmartPointer<IPersistentObjectInterface>(stored_);
}
OLVSmartPointer<IPersistentObjectInterface> EOMObject::getDynObject() {
    return OLVSmartPointer<IPersistentObjectInterface>(stored_);
}
OLVSmartPointer<IEOMObjectManagerInterface> EOMObject::getManager() {
    return manager_;
}

void EOMObject::setDebug(std::int64_t level) {
    debug_.store(level, std::memory_order_relaxed);
}
std::int64_t EOMObject::getDebug(std::int64_t mask) {
    return debug_.load(std::memory_order_relaxed) & mask;
}

std::uint32_t EOMObject::getTypeID() {
    if (const std::uint64_t cached = cachedTypeId_.load(std::memory_order_acquire); cached != 0)
        return static_cast<std::uint32_t>(cached);
    return typeIdOf(stored_->typeName());
}

// ---------------------------------------------------------------------------------------------
// The tree

// The model root is not an object-model object: an object directly below it has no parent.
OLVSmartPointer<IEOMObjectInterface> EOMObject::getParent() {
    StoredObject parent = stored_->parent();
    return isModelRoot(parent) ? OLVSmartPointer<IEOMObjectInterface>() : wrap(manager_, parent);
}

bool EOMObject::hasChildren() {
    return !stored_->children().empty();
}

IEOMObjectSequence EOMObject::getChildren() {
    return wrapAll<IEOMObjectSequence>(manager_, stored_->children());
}

IEOMObjectSequence EOMObject::getChildrenByType(const UnicodeString& typeName) {
    DynamicPersistentObjectSequence selected;
    for (const auto& child : stored_->children())
        if (child->typeName() == typeName)
            selected.push_back(child);
    return wrapAll<IEOMObjectSequence>(manager_, selected);
}

IEOMObjectSequence EOMObject::getChildrenByTypeID(std::uint32_t typeId) {
    DynamicPersistentObjectSequence selected;
    for (const auto& child : stored_->children())
        if (typeIdOf(child->typeName()) == typeId)
            selected.push_back(child);
    return wrapAll<IEOMObjectSequence>(manager_, selected);
}

bool EOMObject::hasChildrenOfTypeID(std::uint32_t typeId) {
    const DynamicPersistentObjectSequence children = stored_->children();
    return std::any_of(children.begin(), children.end(), [typeId](const StoredObject& child) {
        return typeIdOf(child->typeName()) == typeId;
    });
}

// The first child named `name` whose type id is `typeId`; type id 0 accepts any type.
OLVSmartPointer<IEOMObjectInterface> EOMObject::findChild(std::uint32_t typeId,
                                                          const UnicodeString& name) {
    for (const auto& child : stored_->children())
        if (child->name() == name && (typeId == 0 || typeIdOf(child->typeName()) == typeId))
            return wrap(manager_, child);
    return {};
}

OLVSmartPointer<IEOMModelInterface> EOMObject::getModel() {
    return stored_->model();
}

// The folder of the model's file, without a trailing "/"; empty for a model in memory.
UnicodeString EOMObject::getModelDirectory() {
    OLVSmartPointer<IEOMModelInterface> model = stored_->model();
    if (model.isNull())
        return {};
    const UnicodeString path = model->getPath();
    const std::int32_t slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return path.isEmpty() ? UnicodeString() : UnicodeString(u".");
    return slash == 0 ? UnicodeString(u"/") : UnicodeString(path, 0, slash);
}

// A new parent of the same model; an empty one means the model root. The name must be free
// under the new parent.
void EOMObject::reParent(const OLVSmartPointer<IEOMObjectInterface>& newParent) {
    auto lock = StoreAccess::lockModelOf(stored_);
    StoredObject parent =
        newParent.isNull() ? stored_->model()->getRootObject() : storedOf(newParent);
    if (parent->model() != stored_->model())
        raise(NotInSameModel, "The object " + describe(stored_) + " cannot move under " +
                                  describe(parent) + " of another model");
    StoredObject holder = StoreAccess::findChild(parent, stored_->typeName(), stored_->name());
    if (!holder.isNull() && holder->guid() != stored_->guid())
        raise(NameTaken, "An object of type " + quoted(stored_->typeName()) + " named " +
                             quoted(stored_->name()) + " already exists under " + describe(parent));
    stored_->setParent(parent);
}

// The stored objects of the object's generic container, when it is one; none otherwise.
IEOMObjectSequence EOMObject::getContainedObjects() {
    return getContainedObjectsByType(UnicodeString());
}

IEOMObjectSequence EOMObject::getContainedObjectsByType(const UnicodeString& typeName) {
    OLVSmartPointer<IGenericContainerInterface> container;
    narrow(container, stored_, false);
    if (container.isNull())
        return {};
    ContainerQuery query;
    query.typeName = typeName;
    DynamicPersistentObjectSequence found;
    if (OLVResult_24_8 r = container->findObjects(query, found); r.failed())
        throwFromResult(r);
    return wrapAll<IEOMObjectSequence>(manager_, found);
}

OLVSmartPointer<IContainerInterface> EOMObject::getContainer() {
    return containerInterfaceOf(stored_->container());
}

// ---------------------------------------------------------------------------------------------
// References and back-links

// The base rule for a reference change: every reference attribute of the object with this
// reference index points to `reference` (set) or to nothing (not set). A tracked reference stays
// tracked; a reference restored after being cleared is tracked.
void EOMObject::updateReference(OLVSmartPointer<IPersistentObjectInterface> reference,
                                std::uint64_t referenceIndex, bool set) {
    std::vector<std::pair<UnicodeString, ObjectReference>> matches;
    for (const AttributeEntry& entry : stored_->listAttributes())
        if (const auto* ref = std::get_if<ObjectReference>(&entry.value);
            ref && ref->index == referenceIndex &&
            !StoreAccess::isReservedAttributeName(entry.name))
            matches.emplace_back(entry.name, *ref);
    if (matches.empty()) {
        if (!set)
            return;
        raise(NotFound, "The object " + describe(stored_) + " has no reference with index " +
                            std::to_string(referenceIndex));
    }
    const GUIDDATA target = set ? guidOfPersistent(reference) : GUIDDATA{};
    for (const auto& [name, old] : matches) {
        bool tracked = true;
        if (StoredObject oldTarget = findInModel(stored_, old.target); !oldTarget.isNull())
            for (const auto& referrer : StoreAccess::referrersOf(oldTarget, false))
                if (referrer.object->guid() == stored_->guid() && referrer.attributeName == name)
                    tracked = referrer.backlink;
        StoreAccess::setReference(stored_, name, {target, referenceIndex}, tracked);
    }
    afterWrite(*this);
}

// Clears every tracked reference to this object through the referrer's own updateReference.
void EOMObject::removeBacklinksToMe() {
    for (const auto& referrer : StoreAccess::referrersOf(stored_, true))
        wrap(manager_, referrer.object)->updateReference({}, referrer.reference.index, false);
}

// Like removeBacklinksToMe, and remembers each cleared reference for restoreReferences.
void EOMObject::clearReferences() {
    const std::vector<StoreAccess::Referrer> referrers = StoreAccess::referrersOf(stored_, true);
    if (referrers.empty())
        return;
    std::unique_lock lock = StoreAccess::lockModelOf(stored_);
    std::vector<GUIDDATA> guids = ObjectData::getGuids(stored_, Names::clearedReferrers);
    std::vector<std::int64_t> indexes = ObjectData::getInt64s(stored_, Names::clearedIndexes);
    guids.resize(std::min(guids.size(), indexes.size()));
    indexes.resize(guids.size());
    for (const auto& referrer : referrers) {
        guids.push_back(referrer.object->guid());
        indexes.push_back(static_cast<std::int64_t>(referrer.reference.index));
    }
    ObjectData::setGuids(stored_, Names::clearedReferrers, guids);
    ObjectData::setInt64s(stored_, Names::clearedIndexes, indexes);
    lock.unlock();
    for (const auto& referrer : referrers)
        wrap(manager_, referrer.object)->updateReference({}, referrer.reference.index, false);
}

// Points the references that clearReferences cleared back to this object, through each
// referrer's updateReference, unless the referrer asks not to (shouldRestoreReference).
// Referrers that have gone are skipped.
void EOMObject::restoreReferences() {
    std::unique_lock lock = StoreAccess::lockModelOf(stored_);
    const std::vector<GUIDDATA> guids = ObjectData::getGuids(stored_, Names::clearedReferrers);
    const std::vector<std::int64_t> indexes = ObjectData::getInt64s(stored_, Names::clearedIndexes);
    ObjectData::setGuids(stored_, Names::clearedReferrers, {});
    ObjectData::setInt64s(stored_, Names::clearedIndexes, {});
    lock.unlock();
    const OLVSmartPointer<IPersistentObjectInterface> self(stored_);
    for (std::size_t i = 0; i < std::min(guids.size(), indexes.size()); ++i) {
        StoredObject referrer = findInModel(stored_, guids[i]);
        if (referrer.isNull())
            continue;
        const auto index = static_cast<std::uint64_t>(indexes[i]);
        OLVSmartPointer<IEOMObjectInterface> object = wrap(manager_, referrer);
        if (object->shouldRestoreReference(index))
            object->updateReference(self, index, true);
    }
}

IEOMObjectSequence EOMObject::getReferencesToMe(const UnicodeString& typeName) {
    return wrapAll<IEOMObjectSequence>(manager_, referrersOfType(stored_, true, typeName));
}

IEOMObjectSequence EOMObject::getAllReferencesToMe(const UnicodeString& typeName) {
    return wrapAll<IEOMObjectSequence>(manager_, referrersOfType(stored_, false, typeName));
}

// This object, as a referrer, asks that its reference `referenceIndex` (to `object`) is not
// restored when that object's references are restored.
void EOMObject::setNoReferenceRestore(const OLVSmartPointer<IEOMObjectInterface>& object,
                                      std::uint64_t referenceIndex) {
    auto lock = StoreAccess::lockModelOf(stored_);
    const GUIDDATA target = object.isNull() ? GUIDDATA{} : storedOf(object)->guid();
    std::vector<GUIDDATA> targets = ObjectData::getGuids(stored_, Names::noRestoreTargets);
    std::vector<std::int64_t> indexes = ObjectData::getInt64s(stored_, Names::noRestoreIndexes);
    targets.resize(std::min(targets.size(), indexes.size()));
    indexes.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == target && indexes[i] == static_cast<std::int64_t>(referenceIndex))
            return;
    targets.push_back(target);
    indexes.push_back(static_cast<std::int64_t>(referenceIndex));
    ObjectData::setGuids(stored_, Names::noRestoreTargets, targets);
    ObjectData::setInt64s(stored_, Names::noRestoreIndexes, indexes);
}

void EOMObject::clearNoReferenceRestore(const OLVSmartPointer<IEOMObjectInterface>& object,
                                        std::uint64_t referenceIndex) {
    auto lock = StoreAccess::lockModelOf(stored_);
    const GUIDDATA target = object.isNull() ? GUIDDATA{} : storedOf(object)->guid();
    std::vector<GUIDDATA> targets = ObjectData::getGuids(stored_, Names::noRestoreTargets);
    std::vector<std::int64_t> indexes = ObjectData::getInt64s(stored_, Names::noRestoreIndexes);
    std::vector<GUIDDATA> keptTargets;
    std::vector<std::int64_t> keptIndexes;
    for (std::size_t i = 0; i < std::min(targets.size(), indexes.size()); ++i)
        if (!(targets[i] == target && indexes[i] == static_cast<std::int64_t>(referenceIndex))) {
            keptTargets.push_back(targets[i]);
            keptIndexes.push_back(indexes[i]);
        }
    ObjectData::setGuids(stored_, Names::noRestoreTargets, keptTargets);
    ObjectData::setInt64s(stored_, Names::noRestoreIndexes, keptIndexes);
}

bool EOMObject::shouldRestoreReference(std::uint64_t referenceIndex) {
    const std::vector<std::int64_t> indexes =
        ObjectData::getInt64s(stored_, Names::noRestoreIndexes);
    return std::find(indexes.begin(), indexes.end(), static_cast<std::int64_t>(referenceIndex)) ==
           indexes.end();
}

void EOMObject::clearNoRestoreReferences() {
    ObjectData::setGuids(stored_, Names::noRestoreTargets, {});
    ObjectData::setInt64s(stored_, Names::noRestoreIndexes, {});
}

// Gives the object the name, or, when another object of its type under the same parent has it,
// the first free name of the form "<name> (<n>)" with n = 1, 2, ...; `name` receives the name
// given.
void EOMObject::setNameWithCount(UnicodeString& name) {
    auto lock = StoreAccess::lockModelOf(stored_);
    const StoredObject parent = stored_->parent();
    const UnicodeString typeName = stored_->typeName();
    auto isTaken = [&](const UnicodeString& candidate) {
        if (parent.isNull())
            return false;
        StoredObject holder = StoreAccess::findChild(parent, typeName, candidate);
        return !holder.isNull() && holder->guid() != stored_->guid();
    };
    UnicodeString candidate = name;
    for (std::uint64_t n = 1; isTaken(candidate); ++n)
        candidate = name + u" (" + numberText(n) + u")";
    stored_->setName(candidate);
    name = candidate;
}

// ---------------------------------------------------------------------------------------------
// Trash bin and deletion

bool EOMObject::isInTrashBin() {
    return ObjectData::getInt64(stored_, Names::inTrashBin, 0) != 0;
}

void EOMObject::setIsInTrashBin(bool inTrashBin) {
    if (inTrashBin)
        ObjectData::setInt64(stored_, Names::inTrashBin, 1);
    else
        stored_->removeAttribute(Names::inTrashBin);
}

// Deletes `object` and everything below it, and empties the caller's pointer. Without `force`
// an object on which another object depends (a downstream object outside what is deleted) is
// refused; with it, those dependents become broken. Before the stored objects go, the object's
// own cleanupBeforeDelete runs, which clears the tracked references to them through each
// referrer's updateReference. An extended core object that does not own its core object leaves
// the stored object in the model.
void EOMObject::deleteAnyObject(OLVSmartPointer<IEOMObjectInterface>& object, bool force) {
    if (object.isNull())
        raise(InvalidArgument, "deleteAnyObject was given no object to delete");
    StoredObject target = storedOf(object);
    if (target->model() != stored_->model())
        raise(NotInSameModel,
              "The object " + describe(target) + " is not in the model of " + describe(stored_));
    if (isModelRoot(target))
        raise(InvalidArgument, "The root of a model cannot be deleted");
    if (!force) {
        const std::vector<StoredObject> subtree = subtreeOf(target);
        std::set<GUIDDATA> doomed;
        for (const auto& s : subtree)
            doomed.insert(s->guid());
        for (const auto& s : subtree)
            for (const GUIDDATA& guid : ObjectData::getGuids(s, Names::downstream))
                if (StoredObject dependent = findInModel(s, guid);
                    !dependent.isNull() && !doomed.contains(guid))
                    raise(InvalidArgument, "The object " + describe(target) +
                                               " cannot be deleted: " + describe(dependent) +
                                               " depends on " + describe(s));
    }
    object->cleanupBeforeDelete();
    if (!isUnownedCore(target.get()))
        target->deleteObject();
    object.reset();
}

// Takes the object and everything below it out of the references and the dependency graph of
// the model: tracked references from other objects are cleared by the referrer's own
// updateReference, and dependents become broken.
void EOMObject::cleanupBeforeDelete() {
    const std::vector<StoredObject> subtree = subtreeOf(stored_);
    std::set<GUIDDATA> doomed;
    for (const auto& s : subtree)
        doomed.insert(s->guid());
    for (const auto& s : subtree) {
        for (const auto& referrer : backlinksFromOutside(s, doomed))
            wrap(manager_, referrer.object)->updateReference({}, referrer.reference.index, false);
        detachFromGraph(s, true);
    }
}

// Takes the object out of its generic container (the one given, or the one holding it) before it
// is orphaned; its downstream objects become stale and are listed in `affected`. Without `force`
// a container that does not hold the object is an error.
void EOMObject::cleanupBeforeOrphan(const OLVSmartPointer<IContainerInterface>& container,
                                    bool force, IEOMObjectSequence& affected) {
    OLVSmartPointer<IGenericContainerInterface> generic;
    if (!container.isNull())
        narrow(generic, container, false);
    else
        narrow(generic, stored_->container(), false);
    if (!generic.isNull())
        if (OLVResult_24_8 r = generic->removeObject(stored_); r.failed() && !force)
            throwFromResult(r);
    propagateChange(stored_);
    IEOMObjectSequence dependents;
    for (const GUIDDATA& guid : ObjectData::getGuids(stored_, Names::downstream))
        if (StoredObject dependent = findInModel(stored_, guid); !dependent.isNull())
            dependents.push_back(wrap(manager_, dependent));
    affected = dependents;
}

// Back from the trash bin: the flag goes and the cleared references come back.
void EOMObject::cleanupAfterRestore() {
    setIsInTrashBin(false);
    restoreReferences();
}

// ---------------------------------------------------------------------------------------------
// Tags and extension data

void EOMObject::setTag(const UnicodeString& key, const OLVAny_24_8& value) {
    if (key.isEmpty())
        raise(InvalidArgument, "A tag needs a key");
    stored_->setAttributeValue(Names::tagPrefix + key, value);
}

OLVAny_24_8 EOMObject::getTag(const UnicodeString& key) {
    AttributeValue value = stored_->getAttributeValue(Names::tagPrefix + key);
    const auto* any = std::get_if<OLVAny_24_8>(&value);
    return any ? *any : OLVAny_24_8();
}

void EOMObject::removeTag(const UnicodeString& key) {
    stored_->removeAttribute(Names::tagPrefix + key);
}

// All tags, ordered by key.
void EOMObject::getTags(OLVSequence<UnicodeString>& keys, OLVSequence<OLVAny_24_8>& values) {
    std::vector<UnicodeString> found = ObjectData::keysWithPrefix(stored_, Names::tagPrefix);
    std::sort(found.begin(), found.end());
    OLVSequence<UnicodeString> newKeys;
    OLVSequence<OLVAny_24_8> newValues;
    for (const UnicodeString& key : found) {
        newKeys.push_back(key);
        newValues.push_back(getTag(key));
    }
    keys = newKeys;
    values = newValues;
}

void EOMObject::saveExtensionData(const std::string& key, const OLVAny_24_8& data) {
    if (key.empty())
        raise(InvalidArgument, "Extension data needs a key");
    stored_->setAttributeValue(Names::extensionPrefix + wideText(key), data);
}

OLVAny_24_8 EOMObject::getExtensionData(const std::string& key) {
    AttributeValue value = stored_->getAttributeValue(Names::extensionPrefix + wideText(key));
    const auto* any = std::get_if<OLVAny_24_8>(&value);
    return any ? *any : OLVAny_24_8();
}

// The type code of the saved value's kind; an empty code when nothing is saved under the key.
OLVTypeCode_24_8 EOMObject::getExtensionDataType(const std::string& key) {
    AttributeValue value = stored_->getAttributeValue(Names::extensionPrefix + wideText(key));
    const auto* any = std::get_if<OLVAny_24_8>(&value);
    if (!any)
        return {};
    return typeCodeOfKind(any->kind());
}

// ---------------------------------------------------------------------------------------------
// Display attributes

DisplayAttributes EOMObject::getDisplayAttributes(std::uint8_t index) {
    DisplayAttributes attributes;
    attributes.color = static_cast<std::uint32_t>(readDisplay(stored_, displayName(u"color")));
    attributes.transparency =
        static_cast<std::uint8_t>(readDisplay(stored_, displayName(u"transparency")));
    attributes.visibility = getDisplayVisibility(index);
    attributes.renderStyle = getDisplayRenderStyle(index);
    attributes.colorSet = readDisplay(stored_, displayName(u"colorSet")) != 0;
    attributes.transparencySet = readDisplay(stored_, displayName(u"transparencySet")) != 0;
    attributes.visibilitySet = getVisibilitySetFlag(index);
    attributes.renderStyleSet = getRenderStyleSetFlag(index);
    return attributes;
}

void EOMObject::setDisplayAttributes(const DisplayAttributes& attributes, std::uint8_t index) {
    writeDisplay(stored_, displayName(u"color"), attributes.color);
    writeDisplay(stored_, displayName(u"transparency"), attributes.transparency);
    writeDisplay(stored_, displayName(u"visibility", index), attributes.visibility);
    writeDisplay(stored_, displayName(u"renderStyle", index), attributes.renderStyle);
    setColorSetFlag(attributes.colorSet);
    setTransparencySetFlag(attributes.transparencySet);
    setVisibilitySetFlag(attributes.visibilitySet, index);
    setRenderStyleSetFlag(attributes.renderStyleSet, index);
}

void EOMObject::setDisplayColor(std::uint32_t color) {
    writeDisplay(stored_, displayName(u"color"), color);
    setColorSetFlag(true);
}

void EOMObject::setDisplayVisibility(std::uint8_t visibility, std::uint8_t index) {
    writeDisplay(stored_, displayName(u"visibility", index), visibility);
    setVisibilitySetFlag(true, index);
}

void EOMObject::setDisplayRenderStyle(std::uint8_t renderStyle, std::uint8_t index) {
    writeDisplay(stored_, displayName(u"renderStyle", index), renderStyle);
    setRenderStyleSetFlag(true, index);
}

void EOMObject::setDisplayTransparency(std::uint8_t transparency) {
    writeDisplay(stored_, displayName(u"transparency"), transparency);
    setTransparencySetFlag(true);
}

void EOMObject::setColorSetFlag(bool set) {
    writeDisplay(stored_, displayName(u"colorSet"), set);
}
void EOMObject::setVisibilitySetFlag(bool set, std::uint8_t index) {
    writeDisplay(stored_, displayName(u"visibilitySet", index), set);
}
void EOMObject::setRenderStyleSetFlag(bool set, std::uint8_t index) {
    writeDisplay(stored_, displayName(u"renderStyleSet", index), set);
}
void EOMObject::setTransparencySetFlag(bool set) {
    writeDisplay(stored_, displayName(u"transparencySet"), set);
}

std::uint8_t EOMObject::getDisplayVisibility(std::uint8_t index) {
    return static_cast<std::uint8_t>(readDisplay(stored_, displayName(u"visibility", index)));
}
bool EOMObject::getVisibilitySetFlag(std::uint8_t index) {
    return readDisplay(stored_, displayName(u"visibilitySet", index)) != 0;
}
std::uint8_t EOMObject::getDisplayRenderStyle(std::uint8_t index) {
    return static_cast<std::uint8_t>(readDisplay(stored_, displayName(u"renderStyle", index)));
}
bool EOMObject::getRenderStyleSetFlag(std::uint8_t index) {
    return readDisplay(stored_, displayName(u"renderStyleSet", index)) != 0;
}

// ---------------------------------------------------------------------------------------------
// Generic, variable-array and external-blob attributes

void EOMObject::setAttribute(const UnicodeString& name, const OLVAny_24_8& value) {
    checkWritable(*this, name);
    stored_->setAttributeValue(name, value);
    afterWrite(*this);
}

// A generic value as it was set, or the value of a typed attribute whose kind has a generic
// form (integers, texts, integer and real arrays); never written, an empty value.
OLVAny_24_8 EOMObject::getAttribute(const UnicodeString& name) {
    AttributeValue value = stored_->getAttributeValue(name);
    return std::visit(
        [&](const auto& v) -> OLVAny_24_8 {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<V, OLVAny_24_8>)
                return v;
            else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::int64_t> ||
                               std::is_same_v<V, UnicodeString>)
                return OLVAny_24_8(v);
            else if constexpr (std::is_same_v<V, ArrayPtr1<std::int32_t>> ||
                               std::is_same_v<V, ArrayPtr1<double>>)
                return OLVAny_24_8(sequenceOf(v.data(), v.size()));
            else
                raiseKindMismatch(stored_, name, kindOf(value), "a generic value");
        },
        value);
}

// A sequence value: integer and real sequences become the typed dynamic arrays (so the typed
// getters read them), the other sequence kinds are kept as generic values.
void EOMObject::setVariableArrayAttribute(const UnicodeString& name, const OLVAny_24_8& value) {
    checkWritable(*this, name);
    switch (value.kind()) {
    case OLVAny_24_8::Kind::Int32Sequence: {
        const auto& s = value.get<OLVSequence<std::int32_t>>();
        std::vector<std::int32_t> copy(s.begin(), s.end());
        stored_->setAttributeValue(name, ArrayPtr1<std::int32_t>(copy.data(), copy.size()));
        break;
    }
    case OLVAny_24_8::Kind::Real64Sequence: {
        const auto& s = value.get<OLVSequence<double>>();
        std::vector<double> copy(s.begin(), s.end());
        stored_->setAttributeValue(name, ArrayPtr1<double>(copy.data(), copy.size()));
        break;
    }
    case OLVAny_24_8::Kind::Int64Sequence:
    case OLVAny_24_8::Kind::StringSequence:
    case OLVAny_24_8::Kind::UStringSequence:
        stored_->setAttributeValue(name, value);
        break;
    default:
        raise(InvalidArgument, "The variable array attribute " + quoted(name) +
                                   " needs a sequence, not a value of kind " +
                                   OLVAny_24_8::kindName(value.kind()));
    }
    afterWrite(*this);
}

OLVAny_24_8 EOMObject::getVariableArrayAttribute(const UnicodeString& name) {
    AttributeValue value = stored_->getAttributeValue(name);
    if (std::holds_alternative<std::monostate>(value))
        return {};
    if (const auto* a = std::get_if<ArrayPtr1<std::int32_t>>(&value))
        return OLVAny_24_8(sequenceOf(a->data(), a->size()));
    if (const auto* a = std::get_if<ArrayPtr1<double>>(&value))
        return OLVAny_24_8(sequenceOf(a->data(), a->size()));
    if (const auto* a = std::get_if<ArrayPtr1<std::uint32_t>>(&value)) {
        std::vector<std::int64_t> widened(a->begin(), a->end());
        return OLVAny_24_8(sequenceOf(widened.data(), widened.size()));
    }
    if (const auto* any = std::get_if<OLVAny_24_8>(&value))
        switch (any->kind()) {
        case OLVAny_24_8::Kind::Int32Sequence:
        case OLVAny_24_8::Kind::Int64Sequence:
        case OLVAny_24_8::Kind::Real64Sequence:
        case OLVAny_24_8::Kind::StringSequence:
        case OLVAny_24_8::Kind::UStringSequence:
            return *any;
        default:
            break;
        }
    raiseKindMismatch(stored_, name, kindOf(value), "a variable array");
}

void EOMObject::setExternalBlobAttributeNamed(const UnicodeString& attributeName,
                                              const UnicodeString& blobName,
                                              const UnicodeString& filePath, bool copyFile,
                                              std::uint64_t size) {
    checkWritable(*this, attributeName);
    writeBlobs(stored_, attributeName,
               {{blobName}, {filePath}, {static_cast<std::int64_t>(size)}, {copyFile ? 1 : 0}});
    afterWrite(*this);
}

// A list of blobs given by name and path, the two lists by position; their sizes are not known
// here (0) and their files are not copied.
void EOMObject::setExternalBlobSequenceAttributeNamed(const UnicodeString& attributeName,
                                                      const OLVSequence<UnicodeString>& blobNames,
                                                      const OLVSequence<UnicodeString>& filePaths) {
    checkWritable(*this, attributeName);
    if (blobNames.size() != filePaths.size())
        raise(InvalidArgument, "The external blob attribute " + quoted(attributeName) +
                                   " was given " + std::to_string(blobNames.size()) +
                                   " names for " + std::to_string(filePaths.size()) + " files");
    const std::size_t n = filePaths.size();
    writeBlobs(stored_, attributeName,
               {toVector(blobNames), toVector(filePaths), std::vector<std::int64_t>(n, 0),
                std::vector<std::int64_t>(n, 0)});
    afterWrite(*this);
}

void EOMObject::addExternalBlobSequenceAttributeNamed(const UnicodeString& attributeName,
                                                      const UnicodeString& blobName,
                                                      const UnicodeString& filePath) {
    checkWritable(*this, attributeName);
    BlobRecords records = readBlobs(stored_, attributeName);
    records.names.push_back(blobName);
    records.paths.push_back(filePath);
    records.sizes.push_back(0);
    records.copies.push_back(0);
    writeBlobs(stored_, attributeName, records);
    afterWrite(*this);
}

// The unnamed forms name each blob after the file name of its path.
void EOMObject::setExternalBlobAttribute(const UnicodeString& attributeName,
                                         const UnicodeString& filePath, bool copyFile,
                                         std::uint64_t size) {
    setExternalBlobAttributeNamed(attributeName, fileNameOf(filePath), filePath, copyFile, size);
}

void EOMObject::setExternalBlobSequenceAttribute(const UnicodeString& attributeName,
                                                 const OLVSequence<UnicodeString>& filePaths) {
    OLVSequence<UnicodeString> names;
    for (const UnicodeString& path : filePaths)
        names.push_back(fileNameOf(path));
    setExternalBlobSequenceAttributeNamed(attributeName, names, filePaths);
}

void EOMObject::addExternalBlobSequenceAttribute(const UnicodeString& attributeName,
                                                 const UnicodeString& filePath) {
    addExternalBlobSequenceAttributeNamed(attributeName, fileNameOf(filePath), filePath);
}

} // namespace OLV::EOM
