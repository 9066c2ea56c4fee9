// The values a stored object keeps under its attribute names.
//
// Each attribute has one kind; reading it as another kind is an error. A never-written
// attribute reads as the empty value of the kind asked for.
#pragma once

#include "olv/eom/Types.h"
#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/OLVAny.h"
#include "olv/pfw/Types.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace OLV::PersistenceFW::CAEData {

// The stored kind numbers are part of the model file format.
enum class AttributeKind : std::int32_t {
    None = 0,
    Int32 = 1,
    Int64 = 2,
    UString = 3,
    FloatValue = 4,
    FloatValueArray = 5, // fixed array of FloatValue
    Int32Array = 6,
    UInt32Array = 7,
    Real64Array = 8,
    Reference = 9,       // a reference to another stored object, by GUID and reference index
    Any = 10,            // a generic value (setAttribute, tags, extension data)
};

struct ObjectReference {
    GUIDDATA target;          // null GUID: an empty reference
    std::uint64_t index = 0;  // the referring object's reference number

    friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

// One alternative per AttributeKind, in the same order.
using AttributeValue = std::variant<std::monostate, std::int32_t, std::int64_t, UnicodeString,
                                    OLV::EOM::FloatValue, std::vector<OLV::EOM::FloatValue>,
                                    ArrayPtr1<std::int32_t>, ArrayPtr1<std::uint32_t>,
                                    ArrayPtr1<double>, ObjectReference, OLVAny_24_8>;

inline AttributeKind kindOf(const AttributeValue& value) noexcept {
    return static_cast<AttributeKind>(value.index());
}

OLV_API const char* attributeKindName(AttributeKind kind) noexcept;

// One attribute as listed for tools.
struct AttributeEntry {
    UnicodeString name;
    AttributeValue value;
};

} // namespace OLV::PersistenceFW::CAEData
