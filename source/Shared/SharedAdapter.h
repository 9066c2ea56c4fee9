// SharedAdapter: the component's object service. Built by its service object, it asks for the
// object-model core "OLV.EOM.EOMCore", takes the core's object factory, and creates and adds
// the managers of the four types: generalized point, profile, profile container, real-real
// table. Everything else it answers as EOMObjectService does.
#pragma once

#include "olv/eom/EOMObjectService.h"

namespace OLV::EOM {

class SharedAdapter : public EOMObjectService {
public:
    // `serviceAccess` is the component's own SharedAdapterTie. Raises the narrowing failure when
    // the core does not offer the object factory; an unavailable core leaves the managers without
    // one.
    explicit SharedAdapter(OLVIServiceAccess* serviceAccess);
    ~SharedAdapter() override;
};

} // namespace OLV::EOM
