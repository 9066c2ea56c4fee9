/*
 * Compiles the GeneralizedPoint object and manager ties, which Ties.h declares as extern
 * templates.
 */
#include "generated/Ties.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

template class SharedObjectTie<GeneralizedPointTypes>;
template class SharedManagerTie<GeneralizedPointTypes>;

} // namespace OLV::EOM::generated
