// One attribute as a stored object keeps it, in 32 bytes: the model's shared copy of its name,
// the name's hash, its kind, the back-link mark of a reference, and the value.
//
// Numbers, FloatValues and array handles sit in place; texts, FloatValue lists, references and
// Any values, rarer and larger, are held through a pointer of their own. A model keeps
// hundreds of thousands of attributes, so the 80-byte AttributeValue is what goes in and out,
// never what is kept.
#pragma once

#include "olv/pfw/AttributeValue.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <variant>

namespace OLV::EOM::Store {

using PersistenceFW::CAEData::AttributeKind;
using PersistenceFW::CAEData::AttributeValue;

// The hash of a name's UTF-16 code units, for the store's tables of names; attribute lookups
// compare its 32-bit fold first.
std::uint64_t nameHash64(std::u16string_view name) noexcept;
inline std::uint32_t nameHash(std::u16string_view name) noexcept {
    const std::uint64_t hash = nameHash64(name);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

class StoredAttribute {
public:
    // `value` must hold a value (not the empty alternative); arrays it shares with anyone else
    // are copied, so that the store's arrays are its own.
    StoredAttribute(const UnicodeString& name, std::uint32_t hash, AttributeValue&& value,
                    bool backlink);
    StoredAttribute(StoredAttribute&& other) noexcept;
    StoredAttribute& operator=(StoredAttribute&& other) noexcept;
    StoredAttribute(const StoredAttribute&) = delete;
    StoredAttribute& operator=(const StoredAttribute&) = delete;
    ~StoredAttribute();

    const UnicodeString& name() const noexcept { return *name_; }
    std::uint32_t hash() const noexcept { return hash_; }
    AttributeKind kind() const noexcept { return static_cast<AttributeKind>(kind_); }
    // For a reference: written with back-link tracking.
    bool backlink() const noexcept { return backlink_; }

    // Replaces the value as the constructor takes one; the old value stays if this throws.
    void assign(AttributeValue&& value, bool backlink);
    // The value as a copy that shares no array with the store: what reads hand out.
    AttributeValue copy() const;
    // The value sharing the store's arrays, for reading it in place (saving, comparing).
    AttributeValue view() const;

    // The value if it is a T (an alternative of AttributeValue), else null.
    template <class T> T* get() noexcept {
        if (kind_ != indexOf<T>())
            return nullptr;
        if constexpr (inPlace<T>)
            return std::launder(reinterpret_cast<T*>(payload_));
        else
            return *std::launder(reinterpret_cast<T**>(payload_));
    }
    template <class T> const T* get() const noexcept {
        return const_cast<StoredAttribute*>(this)->get<T>();
    }

    // Implementation details shared with the per-kind operations.
    static constexpr std::size_t payloadSize = 16;
    template <class T>
    static constexpr bool inPlace = sizeof(T) <= payloadSize && alignof(T) <= alignof(std::max_align_t);

    template <class T, std::size_t I = 0> static constexpr std::uint8_t indexOf() {
        if constexpr (std::is_same_v<T, std::variant_alternative_t<I, AttributeValue>>)
            return I;
        else
            return indexOf<T, I + 1>();
    }

private:
    alignas(8) std::byte payload_[payloadSize];
    const UnicodeString* name_;
    std::uint32_t hash_;
    std::uint8_t kind_;
    bool backlink_;
};

static_assert(sizeof(StoredAttribute) == 32);

} // namespace OLV::EOM::Store
