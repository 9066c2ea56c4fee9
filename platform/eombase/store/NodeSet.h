// NodeSet: the nodes of a model (or the named children of one node) found by a key each node
// carries: its GUID, or its type and name.
//
// An array of node pointers with an array of 16-bit hash tags beside it: open addressing with
// linear probing, at most four fifths full. A probe reads the tags and follows a pointer only
// where the tag matches, so that a miss costs no visit to a node elsewhere in memory; an
// index costs 12 to 25 bytes per node where a hash table spends a 48-byte allocation on each.
// Removal shifts the following entries back, so the arrays hold no tombstones.
//
// A Policy gives the key type and
//   static Key keyOf(const Node&);
//   static std::size_t hash(const Key&) noexcept;
//   static bool matches(const Node&, const Key&) noexcept;
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace OLV::EOM::Store {

struct Node;

template <class Policy> class NodeSet {
public:
    using Key = typename Policy::Key;

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    Node* find(const Key& key) const noexcept { return find(key, Policy::hash(key)); }
    bool contains(const Key& key) const noexcept { return find(key) != nullptr; }

    // Adds the node unless one with its key is there: false, and nothing changed, then.
    bool insert(Node& node) {
        const Key key = Policy::keyOf(node);
        const std::size_t hash = Policy::hash(key);
        if (find(key, hash))
            return false;
        if (tooFull(size_ + 1, capacity_))
            rehash(capacity_ ? capacity_ * 2 : 8);
        place(node, hash);
        ++size_;
        return true;
    }

    // Room for `count` nodes without growing.
    void reserve(std::size_t count) {
        std::size_t capacity = capacity_ ? capacity_ : 8;
        while (tooFull(count, capacity))
            capacity *= 2;
        if (capacity != capacity_)
            rehash(capacity);
    }

    // Removes this very node; false when it is not here.
    bool erase(const Node& node) noexcept {
        if (size_ == 0)
            return false;
        std::size_t hole = homeOf(node);
        while (slots_[hole] != &node) {
            if (!tags_[hole])
                return false;
            hole = (hole + 1) & mask();
        }
        tags_[hole] = 0;
        slots_[hole] = nullptr;
        // Entries after the hole that probed past it move back into it.
        for (std::size_t next = (hole + 1) & mask(); tags_[next]; next = (next + 1) & mask()) {
            const std::size_t home = homeOf(*slots_[next]);
            const bool staysPut =
                hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (staysPut)
                continue;
            tags_[hole] = std::exchange(tags_[next], 0);
            slots_[hole] = std::exchange(slots_[next], nullptr);
            hole = next;
        }
        --size_;
        return true;
    }

    void clear() noexcept {
        slots_.reset();
        tags_.reset();
        capacity_ = size_ = 0;
    }

private:
    static bool tooFull(std::size_t count, std::size_t capacity) noexcept {
        return count * 5 > capacity * 4;
    }
    // The hash's top bits, never 0, which marks an empty slot.
    static std::uint16_t tagOf(std::size_t hash) noexcept {
        const auto tag = static_cast<std::uint16_t>(static_cast<std::uint64_t>(hash) >> 48);
        return tag ? tag : 1;
    }
    std::size_t mask() const noexcept { return capacity_ - 1; }
    std::size_t homeOf(const Node& node) const noexcept {
        return Policy::hash(Policy::keyOf(node)) & mask();
    }

    Node* find(const Key& key, std::size_t hash) const noexcept {
        if (size_ == 0)
            return nullptr;
        const std::uint16_t tag = tagOf(hash);
        for (std::size_t i = hash & mask(); tags_[i]; i = (i + 1) & mask())
            if (tags_[i] == tag && Policy::matches(*slots_[i], key))
                return slots_[i];
        return nullptr;
    }

    void place(Node& node, std::size_t hash) noexcept {
        std::size_t i = hash & mask();
        while (tags_[i])
            i = (i + 1) & mask();
        tags_[i] = tagOf(hash);
        slots_[i] = &node;
    }

    // Nothing changes if the new arrays cannot be had.
    void rehash(std::size_t capacity) {
        auto grownSlots = std::make_unique<Node*[]>(capacity);
        auto grownTags = std::make_unique<std::uint16_t[]>(capacity);
        std::unique_ptr<Node*[]> oldSlots = std::exchange(slots_, std::move(grownSlots));
        std::unique_ptr<std::uint16_t[]> oldTags = std::exchange(tags_, std::move(grownTags));
        const std::size_t oldCapacity = std::exchange(capacity_, capacity);
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (oldTags[i])
                place(*oldSlots[i], Policy::hash(Policy::keyOf(*oldSlots[i])));
    }

    std::unique_ptr<Node*[]> slots_;
    std::unique_ptr<std::uint16_t[]> tags_; // 0: the slot is empty
    std::size_t capacity_ = 0;              // a power of two, or 0
    std::size_t size_ = 0;
};

} // namespace OLV::EOM::Store
