// NodeSet: the nodes of a model (or the named children of one node) found by a key each node
// carries: its GUID, or its type and name.
//
// One array of node pointers, open addressing with linear probing, at most four fifths full:
// an index costs 10 to 20 bytes per node where a hash table spends a 48-byte allocation on
// each. Removal shifts the following entries back, so the array holds no tombstones.
//
// A Policy gives the key type and
//   static Key keyOf(const Node&);
//   static std::size_t hash(const Key&) noexcept;
//   static bool matches(const Node&, const Key&) noexcept;
#pragma once

#include <cstddef>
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
        std::size_t hole = Policy::hash(Policy::keyOf(node)) & mask();
        while (slots_[hole] != &node) {
            if (!slots_[hole])
                return false;
            hole = (hole + 1) & mask();
        }
        slots_[hole] = nullptr;
        // Entries after the hole that probed past it move back into it.
        for (std::size_t next = (hole + 1) & mask(); slots_[next]; next = (next + 1) & mask()) {
            const std::size_t home = Policy::hash(Policy::keyOf(*slots_[next])) & mask();
            const bool staysPut =
                hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (staysPut)
                continue;
            slots_[hole] = std::exchange(slots_[next], nullptr);
            hole = next;
        }
        --size_;
        return true;
    }

    void clear() noexcept {
        slots_.reset();
        capacity_ = size_ = 0;
    }

private:
    static bool tooFull(std::size_t count, std::size_t capacity) noexcept {
        return count * 5 > capacity * 4;
    }
    std::size_t mask() const noexcept { return capacity_ - 1; }

    Node* find(const Key& key, std::size_t hash) const noexcept {
        if (size_ == 0)
            return nullptr;
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            Node* at = slots_[i];
            if (!at || Policy::matches(*at, key))
                return at;
        }
    }

    void place(Node& node, std::size_t hash) noexcept {
        std::size_t i = hash & mask();
        while (slots_[i])
            i = (i + 1) & mask();
        slots_[i] = &node;
    }

    // Nothing changes if the new array cannot be had.
    void rehash(std::size_t capacity) {
        auto grown = std::make_unique<Node*[]>(capacity);
        std::unique_ptr<Node*[]> old = std::exchange(slots_, std::move(grown));
        const std::size_t oldCapacity = std::exchange(capacity_, capacity);
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i])
                place(*old[i], Policy::hash(Policy::keyOf(*old[i])));
    }

    std::unique_ptr<Node*[]> slots_;
    std::size_t capacity_ = 0; // a power of two, or 0
    std::size_t size_ = 0;
};

} // namespace OLV::EOM::Store
