#include "olv/pfw/Guid.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/StoreAccess.h"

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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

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
    char text[39];
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  guid.data1, guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

std::optional<GUIDDATA> guidFromString(const std::string& text) {
    std::string_view body(text);
    if (body.size() == 38 && body.front() == '{' && body.back() == '}')
        body = body.substr(1, 36);
    if (body.size() != 36)
        return std::nullopt;
    unsigned char bytes[16];
    std::size_t count = 0;
    for (std::size_t i = 0; i < body.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (body[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(body[i]);
        const int low = hexValue(body[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[count++] = static_cast<unsigned char>(high << 4 | low);
        i += 2;
    }
    return fromBytes(bytes);
}

} // namespace OLV::PersistenceFW::CAEData
