// The version facts of this release of the component, the one source of every version the
// component reports: OLV_Comp_Info, the service-information interface of every service object
// and the factory's versions all look their answers up here.
//
//   std::string date = OLV::EOM::versionFact("BuildDate");    // "04/16/2020"
#pragma once

#include <string>
#include <string_view>

// The facts as literals, so that the texts repeating them are built by the compiler.
#define OLV_SHARED_NAME "OLV.EOM.SharedAdapter"
#define OLV_SHARED_MAJOR_VERSION "10"
#define OLV_SHARED_MINOR_VERSION "0"
#define OLV_SHARED_BUILD_NUMBER "0"
#define OLV_SHARED_KERNEL_MAJOR_VERSION "24"
#define OLV_SHARED_KERNEL_MINOR_VERSION "8"
// Reported whatever the processor width of the build.
#define OLV_SHARED_PLATFORM "win32"
// The date and time of this release, kept rather than stamped at build time.
#define OLV_SHARED_BUILD_DATE "04/16/2020"
#define OLV_SHARED_BUILD_TIME "11:11:56"

namespace OLV::EOM {

struct VersionFact {
    std::string_view key;
    std::string_view value;
};

// Keys are matched exactly, by length and bytes. "?" lists the keys a client may ask for.
inline constexpr VersionFact versionFacts[] = {
    {"Name", OLV_SHARED_NAME},
    {"MajorVersion", OLV_SHARED_MAJOR_VERSION},
    {"MinorVersion", OLV_SHARED_MINOR_VERSION},
    {"BuildNumber", OLV_SHARED_BUILD_NUMBER},
    {"KernelMajorVersion", OLV_SHARED_KERNEL_MAJOR_VERSION},
    {"KernelMinorVersion", OLV_SHARED_KERNEL_MINOR_VERSION},
    {"Platform", OLV_SHARED_PLATFORM},
    {"BuildDate", OLV_SHARED_BUILD_DATE},
    {"BuildTime", OLV_SHARED_BUILD_TIME},
    {"VersionNumbers",
     OLV_SHARED_MAJOR_VERSION "," OLV_SHARED_MINOR_VERSION "," OLV_SHARED_KERNEL_MAJOR_VERSION
                              "," OLV_SHARED_KERNEL_MINOR_VERSION},
    {"?", "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,MajorVersion,"
          "MinorVersion,"
          "BuildNumber"},
};

// The value of a version key; the empty string for any other key.
std::string versionFact(std::string_view key);

// The component-information text carried in the library; no operation reads it.
inline constexpr char componentInformationText[] =
    "<OLVComponentInfo> QDR Name=" OLV_SHARED_NAME ", Version=" OLV_SHARED_MAJOR_VERSION
    "." OLV_SHARED_MINOR_VERSION ", Platform=" OLV_SHARED_PLATFORM
    ", KernelVersion=" OLV_SHARED_KERNEL_MAJOR_VERSION "." OLV_SHARED_KERNEL_MINOR_VERSION
    ", BuildDate=" OLV_SHARED_BUILD_DATE ", BuildTime=" OLV_SHARED_BUILD_TIME
    ", BuildNumber=" OLV_SHARED_BUILD_NUMBER ", <service name=SharedAdapter/> </OLVComponentInfo>";

// The service table that the service objects add to their service requests.
inline constexpr const char* serviceTableName = "OLV_EOM_SharedAdapter_10_0_ServiceTable";

} // namespace OLV::EOM
