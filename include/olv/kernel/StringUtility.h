// Conversion between the object model's UnicodeString and narrow UTF-8 strings.
//
// Malformed input in either direction (invalid UTF-8, unpaired surrogates) is replaced by
// U+FFFD; nothing is truncated and nothing crashes.
//
//   auto& su = OLV::StringUtility::baseStringUtilityInstance_24_8();
//   UnicodeString u = su.ustringFromString("Stra\xc3\x9f" "e");
//   std::string s = su.stringFromUString(u, true);
#pragma once

#include "olv/kernel/Export.h"
#include "olv/kernel/UnicodeString.h"

#include <string>

namespace OLV::StringUtility {

class OLV_API BaseStringUtility_24_8 {
public:
    UnicodeString ustringFromString(const std::string& utf8) const;
    // `replaceInvalid` true replaces unpaired surrogates by U+FFFD; false drops them.
    std::string stringFromUString(const UnicodeString& text, bool replaceInvalid) const;
};

OLV_API BaseStringUtility_24_8& baseStringUtilityInstance_24_8();

} // namespace OLV::StringUtility
