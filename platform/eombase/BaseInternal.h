// Helpers shared by the base classes of the object model: the error codes of their
// EOMExceptions, text conversion for messages, and the registry of extension interfaces.
#pragma once

#include "olv/eom/EOMExceptions.h"
#include "olv/kernel/OLVUUID.h"
#include "olv/kernel/StringUtility.h"

#include <cstdint>
#include <string>

namespace OLV::EOM::BaseInternal {

// The errorCode of the EOMExceptions the base classes raise themselves.
enum ErrorCode : std::int32_t {
    NoStoredObject = 3001,
    InvalidArgument = 3002,
    NameTaken = 3003,
    NotFound = 3004,
    TypeMismatch = 3005,
    AttributeKindMismatch = 3006,
    PositionOutOfRange = 3007,
    ReadOnlyObject = 3008,
    DependencyCycle = 3009,
    NotInSameModel = 3010,
    FileWriteFailed = 3011,
};

inline std::string narrowText(const UnicodeString& text) {
    return StringUtility::baseStringUtilityInstance_24_8().stringFromUString(text, true);
}

inline UnicodeString wideText(const std::string& text) {
    return StringUtility::baseStringUtilityInstance_24_8().ustringFromString(text);
}

inline UnicodeString numberText(std::uint64_t n) {
    return UnicodeString::fromUTF8(std::to_string(n));
}

// A name as it stands in messages: in double quotes.
inline std::string quoted(const UnicodeString& text) {
    return "\"" + narrowText(text) + "\"";
}

[[noreturn]] inline void raise(ErrorCode code, const std::string& text) {
    throwEOMError(code, text);
}

// The name the kernel knows for an interface identifier, or empty. Looked up once per
// identifier and process.
std::string interfaceNameOf(const OLVUUID& id);

// How many extension factories the managers of this library hold in all; objects skip the
// extension lookup while there is none.
void extensionFactoryAdded() noexcept;
void extensionFactoryRemoved() noexcept;
bool anyExtensionFactory() noexcept;

} // namespace OLV::EOM::BaseInternal
