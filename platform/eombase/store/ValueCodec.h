// The stored bytes of attribute values and texts in the model file: numbers and arrays as
// little-endian bytes, texts as UTF-16LE code units, so that every value comes back exactly
// (NaN payloads, -0.0, unpaired surrogates, array lengths).
#pragma once

#include "StoreInternal.h"

#include <cstddef>
#include <optional>
#include <string>

namespace OLV::EOM::Store::Codec {

// The bytes of a value of any kind but Reference; nothing for an array handle without an array
// (stored as NULL, unlike a zero-length array).
std::optional<std::string> encode(const AttributeValue& value);
// The value of `kind` that the bytes hold, or nothing when they do not fit the kind. `data` is
// null for a NULL column.
std::optional<AttributeValue> decode(AttributeKind kind, const unsigned char* data,
                                     std::size_t size);

std::string utf16le(const UnicodeString& text);
// Nothing for an odd number of bytes.
std::optional<UnicodeString> fromUtf16le(const unsigned char* data, std::size_t size);
// Whether every surrogate of the text is paired, so that UTF-8 carries it exactly.
bool isWellFormed(const UnicodeString& text);

} // namespace OLV::EOM::Store::Codec
