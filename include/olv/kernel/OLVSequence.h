// OLVSequence<T>: the kernel's copy-on-write sequence.
//
// A handle to a shared block {element vector, signed 32-bit reference count}; copying a handle
// shares the block, and the first write through a shared handle gives it a block of its own. A
// handle without a block is an empty sequence. Blocks come from allocSeqData_24_8 and go back
// through freeSeqData_24_8; the count changes atomically.
//
//   OLV::OLVSequence<UnicodeString> names;
//   names.push_back("a");
//   OLV::OLVSequence<UnicodeString> copy = names;   // shares the block
//   copy.push_back("b");                            // copy now has its own block
#pragma once

#include "olv/kernel/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace OLV {
namespace Sequence {
// Raw storage for one sequence block; throws std::bad_alloc when none is available.
OLV_API void* allocSeqData_24_8(std::size_t bytes);
OLV_API void freeSeqData_24_8(void* block) noexcept;
} // namespace Sequence

template <class T> struct OLVSequenceData {
    std::vector<T> elements;
    std::atomic<std::int32_t> count{0};
};

template <class T> class OLVSequence {
public:
    using Data = OLVSequenceData<T>;
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    OLVSequence() noexcept = default;
    OLVSequence(std::initializer_list<T> items) {
        Data* d = makeBlock();
        d->elements.assign(items);
        data_ = d;
    }
    OLVSequence(const OLVSequence& other) noexcept : data_(other.data_) {
        if (data_)
            data_->count.fetch_add(1, std::memory_order_relaxed);
    }
    OLVSequence(OLVSequence&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    OLVSequence& operator=(const OLVSequence& other) noexcept {
        OLVSequence(other).swap(*this);
        return *this;
    }
    OLVSequence& operator=(OLVSequence&& other) noexcept {
        OLVSequence(std::move(other)).swap(*this);
        return *this;
    }
    ~OLVSequence() { releaseBlock(std::exchange(data_, nullptr)); }

    std::size_t size() const noexcept { return data_ ? data_->elements.size() : 0; }
    std::int32_t length() const noexcept { return static_cast<std::int32_t>(size()); }
    bool empty() const noexcept { return size() == 0; }
    const T& operator[](std::size_t i) const noexcept { return data_->elements[i]; }
    const_iterator begin() const noexcept { return data_ ? data_->elements.cbegin() : const_iterator(); }
    const_iterator end() const noexcept { return data_ ? data_->elements.cend() : const_iterator(); }

    // Mutable access; gives the handle a block of its own first.
    T& at(std::size_t i) { return unshare().elements[i]; }
    void push_back(T value) { unshare().elements.push_back(std::move(value)); }
    void resize(std::size_t n) { unshare().elements.resize(n); }
    void reserve(std::size_t n) { unshare().elements.reserve(n); }
    void erase(std::size_t i) { auto& v = unshare().elements; v.erase(v.begin() + static_cast<std::ptrdiff_t>(i)); }
    void clear() { if (data_) unshare().elements.clear(); }
    std::vector<T>& elements() { return unshare().elements; }

    // Block-level access, for code that manages blocks itself.
    Data* block() const noexcept { return data_; }
    std::int32_t blockCount() const noexcept { return data_ ? data_->count.load(std::memory_order_acquire) : 0; }
    bool isShared() const noexcept { return blockCount() >= 2; }

    // Gives the handle a block of its own: none yet, a new empty one; shared, a copy of the
    // elements, after which the handle's reference to the shared block is given up.
    Data& unshare() {
        if (!data_) {
            data_ = makeBlock();
        } else if (isShared()) {
            Data* copy = makeBlock();
            try {
                copy->elements = data_->elements;
            } catch (...) {
                releaseBlock(copy);
                throw;
            }
            releaseBlock(std::exchange(data_, copy));
        }
        return *data_;
    }

    // Gives up a shared block and takes a new empty one instead; an unshared block is emptied in
    // place and keeps no element storage.
    void resetToEmpty() {
        if (data_ && !isShared()) {
            std::vector<T>().swap(data_->elements);
            return;
        }
        Data* fresh = makeBlock();
        releaseBlock(std::exchange(data_, fresh));
    }

    void swap(OLVSequence& other) noexcept { std::swap(data_, other.data_); }

    friend bool operator==(const OLVSequence& a, const OLVSequence& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

private:
    static Data* makeBlock() {
        void* raw = Sequence::allocSeqData_24_8(sizeof(Data));
        Data* d = new (raw) Data();
        d->count.fetch_add(1, std::memory_order_relaxed);
        return d;
    }
    static void releaseBlock(Data* d) noexcept {
        if (d && d->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            d->~Data();
            Sequence::freeSeqData_24_8(d);
        }
    }

    Data* data_ = nullptr;
};

} // namespace OLV
