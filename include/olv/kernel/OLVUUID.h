// OLVUUID: the 128-bit identifier of a framework interface or type.
//
// Identifiers are compared as two 64-bit words: the first is bytes 0 to 7, the second bytes 8 to
// 15, each a little-endian unsigned integer.
//
//   constexpr OLV::OLVUUID id{0x2f3e0c2315203494, 0x97dd8c68fad5821e};
//   if (id == other) ...
#pragma once

#include <cstdint>
#include <functional>

namespace OLV {

struct OLVUUID {
    std::uint64_t first = 0;
    std::uint64_t second = 0;

    friend constexpr bool operator==(const OLVUUID&, const OLVUUID&) = default;
};

static_assert(sizeof(OLVUUID) == 16);

struct OLVUUIDHash {
    std::size_t operator()(const OLVUUID& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.first ^ (id.second * 0x9e3779b97f4a7c15ULL));
    }
};

} // namespace OLV
