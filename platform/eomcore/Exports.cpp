// The three entry points of the core component, the only symbols it exports.
#include "CoreFactory.h"
#include "VersionFacts.h"

#include "olv/kernel/OLVSequence.h"

#include <cstdint>
#include <string>

#define OLV_CORE_EXPORT extern "C" __attribute__((visibility("default")))

// extern "C" only for undecorated names: the kernel calls them with its own C++ types.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

OLV_CORE_EXPORT std::int32_t
OLV_Comp_Init(OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher) {
    // The factory's kernel base publishes it; from then on the kernel owns it.
    new OLV::EOM::Core::CoreFactory(publisher);
    return 0;
}

OLV_CORE_EXPORT std::string OLV_Comp_Info(std::string key) {
    return OLV::EOM::Core::versionFact(key);
}

// The core has no service version entries.
OLV_CORE_EXPORT void OLV_Get_ServiceVersionTable(OLV::OLVSequence<std::string>& table) {
    table.resetToEmpty();
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
