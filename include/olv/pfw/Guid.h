// GUIDs of stored objects: new random GUIDs and their text form
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (lowercase hexadecimal).
#pragma once

#include "olv/kernel/Export.h"
#include "olv/pfw/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace OLV::PersistenceFW::CAEData {

OLV_API GUIDDATA newGuid();
OLV_API std::string guidToString(const GUIDDATA& guid);
// The GUID of a text in the form above (braces optional, either case), or nothing.
OLV_API std::optional<GUIDDATA> guidFromString(std::string_view text);

} // namespace OLV::PersistenceFW::CAEData
