// Value records of the persistence framework: object GUIDs, display attributes, remote-run
// specifications and the generic container's query record.
#pragma once

#include "olv/kernel/OLVAny.h"
#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/UnicodeString.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace OLV::PersistenceFW::CAEData {

// A stored object's GUID, in the usual 4-2-2-8 layout.
struct GUIDDATA {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend constexpr bool operator==(const GUIDDATA&, const GUIDDATA&) = default;
    friend constexpr auto operator<=>(const GUIDDATA&, const GUIDDATA&) = default;
    bool isNull() const noexcept { return *this == GUIDDATA{}; }
};

using GUIDSequence = OLVSequence<GUIDDATA>;

struct DisplayAttributes {
    std::uint32_t color = 0;
    std::uint8_t visibility = 0;
    std::uint8_t renderStyle = 0;
    std::uint8_t transparency = 0;
    bool colorSet = false;
    bool visibilitySet = false;
    bool renderStyleSet = false;
    bool transparencySet = false;

    friend bool operator==(const DisplayAttributes&, const DisplayAttributes&) = default;
};

struct ProjectSpecification {
    UnicodeString name;
    UnicodeString path;
};

struct ModelSpecification {
    UnicodeString name;
    UnicodeString path;
};

// The query given to IGenericContainerInterface::findObjects. Every field empty selects every
// contained object.
struct ContainerQuery {
    UnicodeString typeName;     // only objects of this stored type
    UnicodeString namePattern;  // only objects whose name equals this text
    OLVSequence<UnicodeString> attributeNames;  // only objects having these attributes ...
    OLVSequence<OLVAny_24_8> attributeValues;   // ... with these values (same positions)
};

} // namespace OLV::PersistenceFW::CAEData
