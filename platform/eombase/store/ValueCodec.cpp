/*
 * Turns attribute values into bytes and back. encode visits the value and lets a Writer append its
 * parts; decode picks the reading by kind and takes the parts from a Reader in the same order. The
 * kind of an attribute is not in the bytes, so the caller must supply it, whereas an Any value
 * carries its own tag byte. Decoding is strict: bytes that are missing or left over give nothing
 * instead of a partial value. A change to one direction needs the same change in the other.
 */
#include "ValueCodec.h"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace OLV::EOM::Store::Codec {
namespace {

// The unsigned integer of a value's width, for its bytes.
template <class T>
using BitsOf = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

class Writer {
public:
    template <class T> void put(T value) {
        // Going through the unsigned type of equal width keeps the exact bit pattern, including
        // the sign of -0.0. The low byte goes first: a 32-bit 258 (0x102) becomes 02 01 00 00.
        const std::uint64_t bits = std::bit_cast<BitsOf<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<char>(bits >> (8 * i) & 0xff));
    }
    template <class Range> void putAll(const Range& values) {
        for (const auto& value : values)
            put(value);
    }
    void putFloatValue(const FloatValue& value) {
        put(value.integerPart);
        put(value.realPart);
    }
    // Writes code units as they are, without checking surrogates or adding a length. U+1F600 (D83D
    // DE00) becomes 3D D8 00 DE.
    void putText(const UnicodeString& text) {
        for (std::int32_t i = 0; i < text.length(); ++i)
            put(static_cast<std::uint16_t>(text.charAt(i)));
    }
    void putBytes(const std::string& text) { bytes_ += text; }
    // Moves the bytes out, so a Writer serves for one value.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// A cursor over bytes that it does not own; they must outlive it. Each read checks the remaining
// size first and moves on only when it succeeds.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), left_(size) {}

    template <class T> bool get(T& value) {
        if (left_ < sizeof(T))
            return false;
        // Each byte is widened to 64 bits before the shift, since a shift by up to 56 would
        // overflow an int.
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= std::uint64_t{data_[i]} << (8 * i);
        value = std::bit_cast<T>(static_cast<BitsOf<T>>(bits));
        data_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }
    bool getFloatValue(FloatValue& value) { return get(value.integerPart) && get(value.realPart); }
    bool getText(std::size_t units, UnicodeString& text) {
        // Dividing what is left, rather than doubling `units`, keeps a huge count from overflowing
        // the test.
        if (left_ / 2 < units)
            return false;
        // UnicodeString lengths are signed 32-bit. A count of 0x80000000 turns negative in the
        // cast, no longer equals `units` when cast back, and is refused.
        const auto length = static_cast<std::int32_t>(units);
        if (static_cast<std::size_t>(length) != units)
            return false;
        char16_t* buffer = text.getBuffer(length);
        if (!buffer)
            throw std::bad_alloc();
        // The size test above guarantees that these reads succeed, so their result is not checked.
        for (std::int32_t i = 0; i < length; ++i) {
            std::uint16_t unit = 0;
            get(unit);
            buffer[i] = static_cast<char16_t>(unit);
        }
        // The text has no valid length until the buffer is released, so this must follow the last
        // write into it.
        text.releaseBuffer(length);
        return true;
    }
    bool getBytes(std::size_t count, std::string& text) {
        if (left_ < count)
            return false;
        text.assign(reinterpret_cast<const char*>(data_), count);
        data_ += count;
        left_ -= count;
        return true;
    }
    std::size_t left() const noexcept { return left_; }
    // The number of elements of `width` bytes that fill the rest exactly, or nothing.
    std::optional<std::size_t> countOf(std::size_t width) const {
        // Nothing is consumed here. With 12 bytes left a width of 4 gives 3, with 10 left it gives
        // nothing, and with none left it gives 0, an empty sequence.
        if (left_ % width)
            return std::nullopt;
        return left_ / width;
    }

private:
    const unsigned char* data_;
    std::size_t left_;
};

using AnyKind = OLVAny_24_8::Kind;

// Writes the kind as one byte, then the content. The numbers of the Kind enumerators are thereby
// part of the stored form: renumbering them would make existing bytes decode as another kind.
void encodeAny(Writer& out, const OLVAny_24_8& any) {
    out.put(static_cast<std::uint8_t>(any.kind()));
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, OLVIService>) {
                // Nothing to write: the store refuses service values before they get here.
            } else if constexpr (std::is_same_v<T, bool>) {
                out.put(static_cast<std::uint8_t>(v));
            } else if constexpr (std::is_arithmetic_v<T>) {
                out.put(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                // A single text needs no length because it runs to the end of the bytes; texts in
                // a sequence do, as nothing else separates them.
                out.putBytes(v);
            } else if constexpr (std::is_same_v<T, UnicodeString>) {
                out.putText(v);
            } else if constexpr (std::is_same_v<T, OLVSequence<std::string>>) {
                for (const std::string& text : v) {
                    // The length counts bytes and takes 8 of them: "ab" is 02, seven zero bytes,
                    // then 61 62.
                    out.put(static_cast<std::uint64_t>(text.size()));
                    out.putBytes(text);
                }
            } else if constexpr (std::is_same_v<T, OLVSequence<UnicodeString>>) {
                for (const UnicodeString& text : v) {
                    // Here the length counts UTF-16 units and takes 4 bytes: "ab" is 02 00 00 00
                    // 61 00 62 00. decodeAny relies on both widths.
                    out.put(static_cast<std::uint32_t>(text.length()));
                    out.putText(text);
                }
            } else {
                // Number sequences are written without a count; decodeNumbers works it out from
                // the size.
                out.putAll(v);
            }
        },
        any.value());
}

template <class T> std::optional<OLVAny_24_8> decodeNumbers(Reader& in) {
    const auto count = in.countOf(sizeof(T));
    if (!count)
        return std::nullopt;
    OLVSequence<T> values;
    values.resize(*count);
    // The count came from the bytes that are left, so no read can fail.
    for (std::size_t i = 0; i < *count; ++i)
        in.get(values.at(i));
    return OLVAny_24_8(std::move(values));
}

template <class T> std::optional<OLVAny_24_8> decodeScalar(Reader& in) {
    T value{};
    // Left-over bytes are refused too: 5 bytes are no more a 32-bit number than 3 are.
    if (!in.get(value) || in.left())
        return std::nullopt;
    return OLVAny_24_8(value);
}

// Reads the tag, then the content that encodeAny writes for it. A tag outside the listed kinds
// matches no case and ends at the final return, as a service does.
std::optional<OLVAny_24_8> decodeAny(Reader& in) {
    std::uint8_t tag = 0;
    if (!in.get(tag))
        return std::nullopt;
    switch (static_cast<AnyKind>(tag)) {
    case AnyKind::Empty:
        return in.left() ? std::nullopt : std::optional<OLVAny_24_8>(OLVAny_24_8());
    case AnyKind::Bool: {
        std::uint8_t value = 0;
        // encodeAny writes only 0 or 1 for a bool, so any other byte is refused.
        if (!in.get(value) || value > 1 || in.left())
            return std::nullopt;
        return OLVAny_24_8(value == 1);
    }
    case AnyKind::Int32:
        return decodeScalar<std::int32_t>(in);
    case AnyKind::UInt32:
        return decodeScalar<std::uint32_t>(in);
    case AnyKind::Int64:
        return decodeScalar<std::int64_t>(in);
    case AnyKind::UInt64:
        return decodeScalar<std::uint64_t>(in);
    case AnyKind::Real64:
        return decodeScalar<double>(in);
    case AnyKind::String: {
        std::string text;
        // Asks for exactly what is left, so it cannot fail; an empty rest gives an empty string.
        in.getBytes(in.left(), text);
        return OLVAny_24_8(std::move(text));
    }
    case AnyKind::UString: {
        UnicodeString text;
        const auto units = in.countOf(2);
        if (!units || !in.getText(*units, text))
            return std::nullopt;
        return OLVAny_24_8(std::move(text));
    }
    case AnyKind::Int32Sequence:
        return decodeNumbers<std::int32_t>(in);
    case AnyKind::Int64Sequence:
        return decodeNumbers<std::int64_t>(in);
    case AnyKind::Real64Sequence:
        return decodeNumbers<double>(in);
    case AnyKind::StringSequence: {
        OLVSequence<std::string> texts;
        // Every pass takes at least the 8 length bytes, so the loop ends, and it ends well only
        // when the last text closes exactly at the end. Empty texts are kept as elements.
        while (in.left()) {
            std::uint64_t size = 0;
            std::string text;
            if (!in.get(size) || !in.getBytes(size, text))
                return std::nullopt;
            texts.push_back(std::move(text));
        }
        return OLVAny_24_8(std::move(texts));
    }
    case AnyKind::UStringSequence: {
        OLVSequence<UnicodeString> texts;
        while (in.left()) {
            std::uint32_t units = 0;
            UnicodeString text;
            // getText refuses a length beyond the remaining bytes before it allocates a buffer, so
            // a damaged length costs no memory.
            if (!in.get(units) || !in.getText(units, text))
                return std::nullopt;
            texts.push_back(std::move(text));
        }
        return OLVAny_24_8(std::move(texts));
    }
    case AnyKind::Service:
        break;
    }
    return std::nullopt;
}

template <class T>
std::optional<AttributeValue> decodeArray(const unsigned char* data, std::size_t size) {
    // A null pointer means a handle without an array. For a zero-length array the caller must
    // therefore pass a non-null pointer, even though no byte is read through it.
    if (!data)
        return AttributeValue(ArrayPtr1<T>());
    Reader in(data, size);
    const auto count = in.countOf(sizeof(T));
    if (!count)
        return std::nullopt;
    ArrayPtr1<T> values(*count);
    // The stored form is little-endian: on such a machine the bytes are the values.
    if constexpr (std::endian::native == std::endian::little) {
        // An empty array may have no storage to point at, and memcpy needs valid pointers even for
        // zero bytes.
        if (*count)
            std::memcpy(static_cast<void*>(values.data()), data, *count * sizeof(T));
    } else {
        for (std::size_t i = 0; i < *count; ++i)
            in.get(values[i]);
    }
    return AttributeValue(std::move(values));
}

template <class T> std::optional<AttributeValue> decodeValueScalar(Reader& in) {
    T value{};
    if (!in.get(value) || in.left())
        return std::nullopt;
    return AttributeValue(value);
}

} // namespace

std::optional<std::string> encode(const AttributeValue& value) {
    Writer out;
    // The visitor returns no value, so it reports an array handle without an array through this
    // flag. Only the last branch sets it.
    bool null = false;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // These two kinds leave the writer empty, so the result is an empty string and not
            // nothing; callers must tell them apart by kind.
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, ObjectReference>) {
                // Not stored as bytes: an unset value is no row, a reference has its own table.
            } else if constexpr (std::is_arithmetic_v<T>) {
                out.put(v);
            } else if constexpr (std::is_same_v<T, UnicodeString>) {
                out.putText(v);
            } else if constexpr (std::is_same_v<T, FloatValue>) {
                out.putFloatValue(v);
            } else if constexpr (std::is_same_v<T, std::vector<FloatValue>>) {
                for (const FloatValue& element : v)
                    out.putFloatValue(element);
            } else if constexpr (std::is_same_v<T, OLVAny_24_8>) {
                encodeAny(out, v);
            } else {
                null = v.isNull();
                out.putAll(v);
            }
        },
        value);
    if (null)
        return std::nullopt;
    return out.take();
}

std::optional<AttributeValue> decode(AttributeKind kind, const unsigned char* data,
                                     std::size_t size) {
    // Arrays are handled before the null test below because null is a valid value for them, while
    // for the other kinds it is a failure.
    switch (kind) {
    case AttributeKind::Int32Array:
        return decodeArray<std::int32_t>(data, size);
    case AttributeKind::UInt32Array:
        return decodeArray<std::uint32_t>(data, size);
    case AttributeKind::Real64Array:
        return decodeArray<double>(data, size);
    default:
        break;
    }
    if (!data)
        return std::nullopt;
    Reader in(data, size);
    switch (kind) {
    case AttributeKind::Int32:
        return decodeValueScalar<std::int32_t>(in);
    case AttributeKind::Int64:
        return decodeValueScalar<std::int64_t>(in);
    case AttributeKind::UString: {
        UnicodeString text;
        const auto units = in.countOf(2);
        if (!units || !in.getText(*units, text))
            return std::nullopt;
        return AttributeValue(std::move(text));
    }
    case AttributeKind::FloatValue: {
        FloatValue value;
        if (!in.getFloatValue(value) || in.left())
            return std::nullopt;
        return AttributeValue(value);
    }
    case AttributeKind::FloatValueArray: {
        // The width must match what putFloatValue writes for an element, field by field and
        // without struct padding, so sizeof(FloatValue) is no substitute. 36 bytes give three
        // elements.
        const auto count = in.countOf(12);
        if (!count)
            return std::nullopt;
        std::vector<FloatValue> values(*count);
        for (FloatValue& value : values)
            in.getFloatValue(value);
        return AttributeValue(std::move(values));
    }
    case AttributeKind::Any: {
        auto any = decodeAny(in);
        if (!any)
            return std::nullopt;
        return AttributeValue(std::move(*any));
    }
    // Kinds without a byte form, such as references, end here.
    default:
        return std::nullopt;
    }
}

std::string utf16le(const UnicodeString& text) {
    Writer out;
    out.putText(text);
    return out.take();
}

// A size of 0 gives an empty text, which differs from the empty optional of a failure.
std::optional<UnicodeString> fromUtf16le(const unsigned char* data, std::size_t size) {
    Reader in(data, size);
    UnicodeString text;
    const auto units = in.countOf(2);
    if (!units || !in.getText(*units, text))
        return std::nullopt;
    return text;
}

bool isWellFormed(const UnicodeString& text) {
    for (std::int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if (U16_IS_LEAD(unit)) {
            // A lead unit must be followed at once by a trail unit: D83D DE00 passes, D83D at the
            // end of the text does not.
            if (i + 1 >= text.length() || !U16_IS_TRAIL(text.charAt(i + 1)))
                return false;
            // Steps over the trail unit just checked; otherwise the next pass would take it for an
            // unpaired one.
            ++i;
        } else if (U16_IS_TRAIL(unit)) {
            return false;
        }
    }
    return true;
}

} // namespace OLV::EOM::Store::Codec
