/*
 * Compiles the Profile1DContainer object and manager ties, which Ties.h declares as extern
 * templates.
 */
#include "generated/Ties.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

template class SharedObjectTie<Profile1DContainerTypes>;
template class SharedManagerTie<Profile1DContainerTypes>;

} // namespace OLV::EOM::generated
