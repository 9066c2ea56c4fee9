// A component for the loader tests: every OLV_Comp_Init publishes one more counter factory,
// numbered from 1 in this library.
#include "TestService.h"

namespace {
std::atomic<std::int32_t> factoriesMade{0};
}

extern "C" OLV_API std::int32_t
OLV_Comp_Init(OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher) {
    new OLV::Test::CounterFactory(publisher, OLV::Test::counterServiceName, ++factoriesMade);
    return 0;
}
