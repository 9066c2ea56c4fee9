#include "StoredAttribute.h"

#include <array>
#include <cstring>
#include <memory>
#include <utility>

namespace OLV::EOM::Store {

std::uint64_t nameHash64(std::u16string_view name) noexcept {
    // Names are short: four code units per step.
    const char16_t* at = name.data();
    std::size_t left = name.size();
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ left;
    for (; left >= 4; left -= 4, at += 4) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    if (left) {
        // Assembled in a register: a partial copy through memory would stall the load.
        std::uint64_t word = at[0];
        if (left > 1)
            word |= std::uint64_t{at[1]} << 16;
        if (left > 2)
            word |= std::uint64_t{at[2]} << 32;
        hash = (hash ^ word) * 0xc4ceb9fe1a85ec53ULL;
    }
    return hash ^ (hash >> 29);
}

namespace {

// What a payload needs done, per kind: one row per alternative of AttributeValue, built from
// the alternative's type, so that the kinds are listed once (in AttributeValue itself).
struct KindOperations {
    // Places the value of `value` (which holds this kind) in `payload`.
    void (*place)(std::byte* payload, AttributeValue&& value);
    // Gives the value in `payload` (of this kind) the value of `value` (of this kind too), in
    // the room it has: no allocation, and the old value stays if the copy throws.
    void (*replace)(std::byte* payload, AttributeValue&& value);
    void (*destroy)(std::byte* payload) noexcept;
    // Moves the value from one payload to another, leaving `from` to be forgotten.
    void (*relocate)(std::byte* to, std::byte* from) noexcept;
    AttributeValue (*copy)(const std::byte* payload);
    AttributeValue (*view)(const std::byte* payload);
};

template <std::size_t K> struct Kind {
    using T = std::variant_alternative_t<K, AttributeValue>;
    static constexpr bool inPlace = StoredAttribute::inPlace<T>;

    static T& value(std::byte* payload) noexcept {
        if constexpr (inPlace)
            return *std::launder(reinterpret_cast<T*>(payload));
        else
            return **std::launder(reinterpret_cast<T**>(payload));
    }
    static const T& value(const std::byte* payload) noexcept {
        return value(const_cast<std::byte*>(payload));
    }
    // The store's own copy: an array only this value holds is kept, a shared one copied.
    static T owned(T&& v) {
        if constexpr (requires { v.copy(); })
            return v.referenceCount() == 1 ? std::move(v) : v.copy();
        else
            return std::move(v);
    }
    static void place(std::byte* payload, AttributeValue&& value) {
        T& v = std::get<K>(value);
        if constexpr (inPlace)
            new (payload) T(owned(std::move(v)));
        else
            new (payload) T*(new T(owned(std::move(v))));
    }
    static void replace(std::byte* payload, AttributeValue&& from) {
        value(payload) = owned(std::move(std::get<K>(from)));
    }
    static void destroy(std::byte* payload) noexcept {
        if constexpr (inPlace)
            std::launder(reinterpret_cast<T*>(payload))->~T();
        else
            delete *std::launder(reinterpret_cast<T**>(payload));
    }
    static void relocate(std::byte* to, std::byte* from) noexcept {
        if constexpr (inPlace) {
            T* source = std::launder(reinterpret_cast<T*>(from));
            new (to) T(std::move(*source));
            source->~T();
        } else {
            new (to) T*(*std::launder(reinterpret_cast<T**>(from)));
        }
    }
    static AttributeValue copy(const std::byte* payload) {
        const T& v = value(payload);
        if constexpr (requires { v.copy(); })
            return AttributeValue(std::in_place_index<K>, v.copy());
        else
            return AttributeValue(std::in_place_index<K>, v);
    }
    static AttributeValue view(const std::byte* payload) {
        return AttributeValue(std::in_place_index<K>, value(payload));
    }
};

// The empty alternative is never stored: its row does nothing.
template <> struct Kind<0> {
    static void place(std::byte*, AttributeValue&&) {}
    static void replace(std::byte*, AttributeValue&&) {}
    static void destroy(std::byte*) noexcept {}
    static void relocate(std::byte*, std::byte*) noexcept {}
    static AttributeValue copy(const std::byte*) { return {}; }
    static AttributeValue view(const std::byte*) { return {}; }
};

template <std::size_t... K>
constexpr std::array<KindOperations, sizeof...(K)> operationsTable(std::index_sequence<K...>) {
    return {KindOperations{&Kind<K>::place, &Kind<K>::replace, &Kind<K>::destroy, &Kind<K>::relocate, &Kind<K>::copy,
                           &Kind<K>::view}...};
}

constexpr auto operations =
    operationsTable(std::make_index_sequence<std::variant_size_v<AttributeValue>>());

const KindOperations& operationsOf(std::uint8_t kind) noexcept {
    return operations[kind];
}

} // namespace

StoredAttribute::StoredAttribute(const UnicodeString& name, std::uint32_t hash,
                                 AttributeValue&& value, bool backlink)
    : name_(&name), hash_(hash), kind_(static_cast<std::uint8_t>(value.index())),
      backlink_(backlink && std::holds_alternative<PersistenceFW::CAEData::ObjectReference>(value)) {
    operationsOf(kind_).place(payload_, std::move(value));
}

StoredAttribute::StoredAttribute(StoredAttribute&& other) noexcept
    : name_(other.name_), hash_(other.hash_), kind_(std::exchange(other.kind_, 0)),
      backlink_(other.backlink_) {
    operationsOf(kind_).relocate(payload_, other.payload_);
}

StoredAttribute& StoredAttribute::operator=(StoredAttribute&& other) noexcept {
    if (this != &other) {
        operationsOf(kind_).destroy(payload_);
        name_ = other.name_;
        hash_ = other.hash_;
        backlink_ = other.backlink_;
        kind_ = std::exchange(other.kind_, 0);
        operationsOf(kind_).relocate(payload_, other.payload_);
    }
    return *this;
}

StoredAttribute::~StoredAttribute() {
    operationsOf(kind_).destroy(payload_);
}

void StoredAttribute::assign(AttributeValue&& value, bool backlink) {
    const auto kind = static_cast<std::uint8_t>(value.index());
    const bool isReference = kind == indexOf<PersistenceFW::CAEData::ObjectReference>();
    if (kind == kind_) {
        operationsOf(kind).replace(payload_, std::move(value));
        backlink_ = backlink && isReference;
        return;
    }
    alignas(8) std::byte placed[payloadSize];
    operationsOf(kind).place(placed, std::move(value)); // the only step that can throw
    operationsOf(kind_).destroy(payload_);
    operationsOf(kind).relocate(payload_, placed);
    kind_ = kind;
    backlink_ = backlink && isReference;
}

AttributeValue StoredAttribute::copy() const {
    return operationsOf(kind_).copy(payload_);
}

AttributeValue StoredAttribute::view() const {
    return operationsOf(kind_).view(payload_);
}

} // namespace OLV::EOM::Store
