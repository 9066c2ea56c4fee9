// ArrayPtr1<T>: the kernel's reference-counted dynamic array of plain values.
//
// Copies share the array; an empty handle holds no array (size 0). Blocks go back through
// freeArrayData_24_8 when the last handle lets go.
//
//   OLV::ArrayPtr1<double> column(3);    // three zeros
//   column[0] = 1.5;
//   OLV::ArrayPtr1<double> same = column; // shares the values
#pragma once

#include "olv/kernel/Export.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace OLV {
namespace DynamicArray {
// Raw storage for one array block; throws std::bad_alloc when none is available.
OLV_API void* allocArrayData_24_8(std::size_t bytes);
OLV_API void freeArrayData_24_8(void* block) noexcept;
} // namespace DynamicArray

template <class T> class ArrayPtr1 {
    static_assert(std::is_trivially_copyable_v<T>, "ArrayPtr1 holds plain values");

    // The capacity sits in the padding after the count, so it costs no memory; 0 means the block
    // has no known room beyond its size.
    struct Header {
        std::atomic<std::int32_t> references;
        std::uint32_t capacity;
        std::size_t size;
    };
    static constexpr std::size_t dataOffset = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

public:
    using value_type = T;

    ArrayPtr1() noexcept = default;
    // An array of n value-initialised elements (n == 0 gives an array of length 0, not an empty
    // handle).
    explicit ArrayPtr1(std::size_t n) : header_(allocate(n)) {
        if (n)
            std::memset(static_cast<void*>(data()), 0, n * sizeof(T));
    }
    ArrayPtr1(const T* values, std::size_t n) : header_(allocate(n)) {
        if (n)
            std::memcpy(static_cast<void*>(data()), values, n * sizeof(T));
    }
    ArrayPtr1(std::initializer_list<T> values) : ArrayPtr1(values.begin(), values.size()) {}
    ArrayPtr1(const ArrayPtr1& other) noexcept : header_(other.header_) {
        if (header_)
            header_->references.fetch_add(1, std::memory_order_relaxed);
    }
    ArrayPtr1(ArrayPtr1&& other) noexcept : header_(std::exchange(other.header_, nullptr)) {}
    ArrayPtr1& operator=(const ArrayPtr1& other) noexcept {
        ArrayPtr1(other).swap(*this);
        return *this;
    }
    ArrayPtr1& operator=(ArrayPtr1&& other) noexcept {
        ArrayPtr1(std::move(other)).swap(*this);
        return *this;
    }
    ~ArrayPtr1() { release(); }

    bool isNull() const noexcept { return header_ == nullptr; }
    std::size_t size() const noexcept { return header_ ? header_->size : 0; }
    std::int32_t length() const noexcept { return static_cast<std::int32_t>(size()); }
    T* data() noexcept { return header_ ? reinterpret_cast<T*>(reinterpret_cast<char*>(header_) + dataOffset) : nullptr; }
    const T* data() const noexcept { return const_cast<ArrayPtr1*>(this)->data(); }
    T& operator[](std::size_t i) noexcept { assert(i < size()); return data()[i]; }
    const T& operator[](std::size_t i) const noexcept { assert(i < size()); return data()[i]; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size(); }
    std::int32_t referenceCount() const noexcept { return header_ ? header_->references.load() : 0; }

    // A handle to a new array with the same values.
    ArrayPtr1 copy() const { return header_ ? ArrayPtr1(data(), size()) : ArrayPtr1(); }
    void swap(ArrayPtr1& other) noexcept { std::swap(header_, other.header_); }

    // Appends one value in amortised constant time: in place while this handle is the array's
    // only one and the block has room, else into a new block of twice the size, so that the
    // other handles of a shared array keep their values.
    void append(const T& value) {
        const T added = value; // `value` may be an element of the block about to be replaced
        const std::size_t n = size();
        if (!header_ || header_->references.load(std::memory_order_acquire) != 1 || n >= header_->capacity) {
            ArrayPtr1 grown;
            grown.header_ = allocate(n < 4 ? 4 : 2 * n);
            grown.header_->size = n;
            if (n)
                std::memcpy(static_cast<void*>(grown.data()), data(), n * sizeof(T));
            swap(grown);
        }
        data()[n] = added;
        header_->size = n + 1;
    }

    friend bool operator==(const ArrayPtr1& a, const ArrayPtr1& b) noexcept {
        return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }

private:
    static Header* allocate(std::size_t n) {
        void* raw = DynamicArray::allocArrayData_24_8(dataOffset + n * sizeof(T));
        auto* h = static_cast<Header*>(raw);
        new (&h->references) std::atomic<std::int32_t>(1);
        h->capacity = n <= UINT32_MAX ? static_cast<std::uint32_t>(n) : 0;
        h->size = n;
        return h;
    }
    void release() noexcept {
        if (Header* h = std::exchange(header_, nullptr))
            if (h->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                DynamicArray::freeArrayData_24_8(h);
    }

    Header* header_ = nullptr;
};

} // namespace OLV
