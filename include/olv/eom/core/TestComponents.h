// Test arrangements of the core service "OLV.EOM.EOMCore", for the failure paths of clients
// that need the core: a core that cannot be narrowed to the object factory, and no core at all.
//
// Link the CMake target EOMCoreTestComponents (it builds the real core and the stand-in below
// and defines OLV_TEST_BROKEN_CORE_DIR), then start a kernel with one of the settings:
//
//   OLV::Kernel kernel(OLV::EOM::Core::Testing::settingsWithCoreWithoutFactory());
//   OLV::OLVResult_24_8 r;
//   OLV::OLVIService core = kernel.getService("OLV.EOM.EOMCore", "", r);   // not empty
//   OLV::narrowTo<OLV::EOM::IEOMObjectFactoryInterface>(core);             // narrowing failure
//
//   OLV::Kernel bare(OLV::EOM::Core::Testing::settingsWithoutCore());
//   bare.getService("OLV.EOM.EOMCore", "", r);                             // empty handle, r
//   failed
//
// The stand-in is the component EOMCoreNoFactory (libEOMCoreNoFactory.so), kept in a folder of
// its own that only these settings add to the kernel's component folders.
#pragma once

#include "olv/eom/core/CoreVocabulary.h"
#include "olv/kernel/Kernel.h"

#ifndef OLV_TEST_BROKEN_CORE_DIR
#error "Link the CMake target EOMCoreTestComponents to use the core's test arrangements"
#endif

namespace OLV::EOM::Core::Testing {

// The folder of the stand-in core, and its component base name.
inline constexpr const char* brokenCoreFolder = OLV_TEST_BROKEN_CORE_DIR;
inline constexpr const char* coreWithoutFactoryComponent = "EOMCoreNoFactory";

// The default settings, with "OLV.EOM.EOMCore" served by the stand-in whose service object
// offers no IEOMObjectFactoryInterface.
inline KernelSettings settingsWithCoreWithoutFactory() {
    KernelSettings settings = Kernel::defaultSettings();
    settings.componentFolders.push_back(brokenCoreFolder);
    settings.serviceComponents[coreServiceName] = coreWithoutFactoryComponent;
    return settings;
}

// The default settings without any component for "OLV.EOM.EOMCore": requesting the core gives
// an empty handle and a failing result.
inline KernelSettings settingsWithoutCore() {
    KernelSettings settings = Kernel::defaultSettings();
    settings.serviceComponents.erase(coreServiceName);
    return settings;
}

} // namespace OLV::EOM::Core::Testing
