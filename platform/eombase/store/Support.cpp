/*
 * Shared helpers for the store's tree of nodes: ids, readable descriptions, GUID hashing, interned
 * names and the links between parent and child. A parent's children sit in a doubly linked list
 * ordered by id, with a name index beside it. attachChild and detachChild change both together, so
 * the links should not be edited elsewhere by hand.
 */
#include "StoreInternal.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/pfw/Guid.h"

#include <algorithm>

namespace OLV::EOM {

bool StoreAccess::isReservedAttributeName(const UnicodeString& name) {
    return Store::NameLess::view(name).starts_with(reservedAttributePrefix);
}

namespace Store {

std::int64_t nextInstanceId() noexcept {
    // A range of their own, so that store objects never share an id with the kernel's objects.
    static std::atomic<std::int64_t> next{std::int64_t{1} << 62};
    // Relaxed order is enough because only uniqueness matters; the first caller gets 2^62 itself.
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string utf8(const UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string describe(const Node& node) {
    // An unnamed node is shown by its GUID, so the message still identifies it.
    const std::string name =
        node.name.isEmpty() ? PersistenceFW::CAEData::guidToString(node.guid) : utf8(node.name);
    return "\"" + name + "\" (" + utf8(node.typeName) + ")";
}

void raise(std::int32_t code, const std::string& text) {
    throwEOMError(code, text);
}

std::size_t GuidHash::operator()(const GUIDDATA& guid) const noexcept {
    std::uint64_t tail = 0;
    for (std::uint8_t byte : guid.data4)
        tail = tail << 8 | byte;
    // The first three GUID fields fill 64 bits without overlap: 1, 2, 3 give 0x0000000100020003.
    const std::uint64_t head =
        std::uint64_t{guid.data1} << 32 | std::uint64_t{guid.data2} << 16 | guid.data3;
    std::uint64_t hash = head ^ (tail * 0x9e3779b97f4a7c15ULL);
    hash = (hash ^ (hash >> 32)) * 0xd6e8feb86659fd93ULL;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

std::vector<const StoredAttribute*> sortedAttributes(const Node& node) {
    std::vector<const StoredAttribute*> sorted;
    sorted.reserve(node.attributes.size());
    // The pointers refer to the node's own entries, so use the result before its attributes
    // change.
    for (const auto& entry : node.attributes)
        sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const StoredAttribute* a, const StoredAttribute* b) {
        return NameLess{}(a->name(), b->name());
    });
    return sorted;
}

// Strings are moved, not copied, so references that the other table's intern gave out stay valid.
// A name known to both tables keeps its second string in alsoHeld_ for that reason alone.
void NameTable::absorb(NameTable&& other) {
    for (auto& [view, held] : other.names_) {
        if (names_.contains(view))
            alsoHeld_.push_back(std::move(held));
        else
            names_.emplace(view, std::move(held));
    }
    for (auto& held : other.alsoHeld_)
        alsoHeld_.push_back(std::move(held));
    other.names_.clear();
    other.alsoHeld_.clear();
}

const UnicodeString& NameTable::intern(const UnicodeString& name) {
    if (const auto it = names_.find(NameLess::view(name)); it != names_.end())
        return *it->second;
    auto held = std::make_unique<const UnicodeString>(name);
    const UnicodeString& shared = *held;
    // The key views the held copy, not the argument, which may die before the table does.
    names_.emplace(NameLess::view(shared), std::move(held));
    return shared;
}

bool attachChild(Node& parent, Node& child) {
    // The name is claimed before any link changes, so a duplicate leaves the child list as it was.
    // Unnamed children skip the index and cannot clash.
    NodeMembers& members = parent.ownMembers();
    if (!child.name.isEmpty() && !members.named.insert(child))
        return false;
    // The children stay in creation order: a new child goes last, a moved one to its place.
    Node* before = members.lastChild;
    // Searching from the end makes a new child with the highest id cheap. With ids 1 and 3
    // present, child 2 steps past 3 and lands after 1.
    while (before && before->id > child.id)
        before = before->previousSibling;
    Node* after = before ? before->nextSibling : members.firstChild;
    child.previousSibling = before;
    child.nextSibling = after;
    (before ? before->nextSibling : members.firstChild) = &child;
    (after ? after->previousSibling : members.lastChild) = &child;
    child.parent = &parent;
    return true;
}

void detachChild(Node& child) {
    // A child without a parent is left alone, so detaching twice does no harm.
    Node* parent = std::exchange(child.parent, nullptr);
    if (!parent)
        return;
    NodeMembers& members = parent->ownMembers();
    (child.previousSibling ? child.previousSibling->nextSibling : members.firstChild) =
        child.nextSibling;
    (child.nextSibling ? child.nextSibling->previousSibling : members.lastChild) =
        child.previousSibling;
    child.previousSibling = child.nextSibling = nullptr;
    if (!child.name.isEmpty())
        members.named.erase(child);
}

} // namespace Store
} // namespace OLV::EOM
