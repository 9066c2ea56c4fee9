/*
 * Compiles the Profile1D object and manager ties, which Ties.h declares as extern templates.
 */
#include "generated/Ties.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

template class SharedObjectTie<Profile1DTypes>;
template class SharedManagerTie<Profile1DTypes>;

} // namespace OLV::EOM::generated
