#include "olv/pfw/Guid.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/StoreAccess.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace OLV::PersistenceFW::CAEData {
namespace {

// Random bytes straight from the system, so that processes forked from one another never
// hand out the same GUIDs.
void fillRandom(unsigned char* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            EOM::throwEOMError(EOM::StoreAccess::InvalidArgument,
                               std::string("No random bytes for a new GUID: ") +
                                   std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
}

// The value of each hex digit, -1 for every other character: models hold a GUID text per
// object, so reading and writing them is on the path of every open and save.
constexpr std::array<std::int8_t, 256> hexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int d = 0; d < 10; ++d)
        values['0' + d] = static_cast<std::int8_t>(d);
    for (int d = 0; d < 6; ++d) {
        values['a' + d] = static_cast<std::int8_t>(10 + d);
        values['A' + d] = static_cast<std::int8_t>(10 + d);
    }
    return values;
}();
constexpr char hexDigits[] = "0123456789abcdef";

// Where the two digits of each byte and the dashes sit in the 36-character form.
constexpr std::size_t bytePositions[16] = {0,  2,  4,  6,  9,  11, 14, 16,
                                           19, 21, 24, 26, 28, 30, 32, 34};
constexpr std::size_t dashPositions[4] = {8, 13, 18, 23};

// The GUID whose text form lists these bytes in order.
GUIDDATA fromBytes(const unsigned char* bytes) {
    GUIDDATA guid;
    guid.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 |
                 static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.data4.data(), bytes + 8, 8);
    return guid;
}

} // namespace

GUIDDATA newGuid() {
    unsigned char bytes[16];
    fillRandom(bytes, sizeof bytes);
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return fromBytes(bytes);
}

std::string guidToString(const GUIDDATA& guid) {
    const unsigned char bytes[16] = {
        static_cast<unsigned char>(guid.data1 >> 24), static_cast<unsigned char>(guid.data1 >> 16),
        static_cast<unsigned char>(guid.data1 >> 8),  static_cast<unsigned char>(guid.data1),
        static_cast<unsigned char>(guid.data2 >> 8),  static_cast<unsigned char>(guid.data2),
        static_cast<unsigned char>(guid.data3 >> 8),  static_cast<unsigned char>(guid.data3),
        guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
        guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]};
    std::string text(38, '-');
    text.front() = '{';
    text.back() = '}';
    for (std::size_t i = 0; i < 16; ++i) {
        text[1 + bytePositions[i]] = hexDigits[bytes[i] >> 4];
        text[2 + bytePositions[i]] = hexDigits[bytes[i] & 0x0f];
    }
    return text;
}

std::optional<GUIDDATA> guidFromString(std::string_view text) {
    std::string_view body(text);
    if (body.size() == 38 && body.front() == '{' && body.back() == '}')
        body = body.substr(1, 36);
    if (body.size() != 36)
        return std::nullopt;
    for (std::size_t dash : dashPositions)
        if (body[dash] != '-')
            return std::nullopt;
    unsigned char bytes[16];
    int invalid = 0; // any digit's -1 sets the sign bit
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValues[static_cast<unsigned char>(body[bytePositions[i]])];
        const int low = hexValues[static_cast<unsigned char>(body[bytePositions[i] + 1])];
        invalid |= high | low;
        bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    if (invalid < 0)
        return std::nullopt;
    return fromBytes(bytes);
}

} // namespace OLV::PersistenceFW::CAEData
