#include "ComponentExports.h"

#include "NameConstants.h"
#include "SharedAdapterFactory.h"
#include "VersionFacts.h"
#include "olv/eom/EOMExceptions.h"

namespace {

// The component-information text, kept in the library from load to unload.
const std::string componentInformation = OLV::EOM::componentInformationText;

} // namespace

std::int32_t OLV_Comp_Init(OLV::OLVSmartPointer<OLV::OLVIServicePublisherInterface>& publisher) {
    // The factory's kernel base publishes it; from then on the kernel's reference counting owns
    // it, so no pointer is kept here.
    new OLV::EOM::generated::SharedAdapterFactory(publisher);
    return 0;
}

std::string OLV_Comp_Info(std::string key) {
    return OLV::EOM::versionFact(key);
}

void OLV_Get_ServiceVersionTable(OLV::OLVSequence<std::string>& table) {
    // The component has no service version entries. A shared block is given up for a new empty
    // one, so its other holders keep their entries; an own block is emptied in place.
    if (table.block())
        table.resetToEmpty();
}
