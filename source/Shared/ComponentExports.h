// The component's three entry points, exported under these undecorated names; everything else
// in the library is hidden.
//
// The kernel loads the library, calls OLV_Comp_Init with its service publisher (which creates
// and publishes one SharedAdapterFactory per call), and may ask OLV_Comp_Info for version facts
// and OLV_Get_ServiceVersionTable for the service version table at any time.
#pragma once

#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/kernel/ServiceInterfaces.h"

#include <cstdint>
#include <string>

#define OLV_COMPONENT_EXPORT __attribute__((visibility("default")))

#if defined(__clang__)
#pragma clang diagnostic push
// The framework defines these unmangled entry points with C++ parameter and result types.
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
OLV_COMPONENT_EXPORT std::int32_t
OLV_Comp_Init(OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher);
OLV_COMPONENT_EXPORT std::string OLV_Comp_Info(std::string key);
OLV_COMPONENT_EXPORT void OLV_Get_ServiceVersionTable(OLV::OLVSequence<std::string>& table);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
