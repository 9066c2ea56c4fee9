// The version facts of the core component: the one source of OLV_Comp_Info, the factory's
// versions and every service object's OLVIServiceInfoInterface.
#pragma once

#include <string>
#include <string_view>

namespace OLV::EOM::Core {

inline constexpr const char* majorVersion = "10";
inline constexpr const char* minorVersion = "0";

// The value of a version key, compared byte for byte; any other key gives the empty string.
// "?" lists the keys, "VersionNumbers" joins the four version numbers with commas.
std::string versionFact(std::string_view key);

} // namespace OLV::EOM::Core
