// OLVAny_24_8: the kernel's variant value.
//
// Holds nothing or one value of the kinds below. Reading a value as another kind throws an
// OLVSystemException_24 naming both kinds.
//
//   OLV::OLVAny_24_8 a(std::int64_t{42});
//   std::int64_t v = a.get<std::int64_t>();
#pragma once

#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/kernel/UnicodeString.h"

#include <cstdint>
#include <string>
#include <variant>

namespace OLV {

// The code of the OLVSystemException_24 raised when a value is read as another kind.
inline constexpr std::int32_t OLV_ANY_KIND_MISMATCH = 1002;

class OLV_API OLVAny_24_8 {
public:
    // The index of each kind in Value; the names in kindName() follow the same order.
    enum class Kind : std::int32_t {
        Empty, Bool, Int32, UInt32, Int64, UInt64, Real64, String, UString,
        Int32Sequence, Int64Sequence, Real64Sequence, StringSequence, UStringSequence, Service
    };
    using Value = std::variant<std::monostate, bool, std::int32_t, std::uint32_t, std::int64_t,
                               std::uint64_t, double, std::string, UnicodeString,
                               OLVSequence<std::int32_t>, OLVSequence<std::int64_t>,
                               OLVSequence<double>, OLVSequence<std::string>,
                               OLVSequence<UnicodeString>, OLVIService>;

    OLVAny_24_8() = default;
    template <class T>
        requires std::is_constructible_v<Value, T&&>
    OLVAny_24_8(T&& value) : value_(std::forward<T>(value)) {}
    OLVAny_24_8(const char* text) : value_(std::string(text)) {}

    Kind kind() const noexcept { return static_cast<Kind>(value_.index()); }
    bool isEmpty() const noexcept { return kind() == Kind::Empty; }
    const Value& value() const noexcept { return value_; }

    template <class T> bool holds() const noexcept { return std::holds_alternative<T>(value_); }
    template <class T> const T& get() const {
        if (const T* p = std::get_if<T>(&value_))
            return *p;
        throwKindMismatch(Value(std::in_place_type<T>).index());
    }

    static const char* kindName(Kind kind) noexcept;

    friend bool operator==(const OLVAny_24_8& a, const OLVAny_24_8& b) { return a.value_ == b.value_; }

private:
    [[noreturn]] void throwKindMismatch(std::size_t wanted) const;

    Value value_;
};

} // namespace OLV
