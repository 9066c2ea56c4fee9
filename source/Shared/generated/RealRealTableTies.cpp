/*
 * Compiles the RealRealTable object and manager ties, which Ties.h declares as extern templates.
 */
#include "generated/Ties.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

template class SharedObjectTie<RealRealTableTypes>;
template class SharedManagerTie<RealRealTableTypes>;

} // namespace OLV::EOM::generated
