/*
 * Maps each AttributeKind to a fixed text that matches the enumerator's spelling, as string
 * literals, so a caller may keep the pointer and need not free it.
 */
#include "olv/pfw/AttributeValue.h"

namespace OLV::PersistenceFW::CAEData {

const char* attributeKindName(AttributeKind kind) noexcept {
    switch (kind) {
    case AttributeKind::None:
        return "None";
    case AttributeKind::Int32:
        return "Int32";
    case AttributeKind::Int64:
        return "Int64";
    case AttributeKind::UString:
        return "UString";
    case AttributeKind::FloatValue:
        return "FloatValue";
    case AttributeKind::FloatValueArray:
        return "FloatValueArray";
    case AttributeKind::Int32Array:
        return "Int32Array";
    case AttributeKind::UInt32Array:
        return "UInt32Array";
    case AttributeKind::Real64Array:
        return "Real64Array";
    case AttributeKind::Reference:
        return "Reference";
    case AttributeKind::Any:
        return "Any";
    }
    // Reached by a value outside the listed enumerators, such as one cast from a stray number.
    return "Unknown";
}

} // namespace OLV::PersistenceFW::CAEData
