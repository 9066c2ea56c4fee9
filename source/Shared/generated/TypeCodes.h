// The type codes that the component's service objects offer to scripting (their type
// provider), and the interface type codes they are made of.
//
// Interface type codes come from process-wide cache variables, one per type obtained from an
// identifier, each filled once from the kernel on first use and released at unload. The
// kernel's predefined type codes are fetched afresh every time.
#pragma once

#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/OLVTypeCode.h"

#include <cstddef>

namespace OLV::EOM::generated {

inline constexpr std::size_t typeListLength = 57;

// The interface type code of I (a new reference to its cached code). Defined for the
// interfaces the type list names.
template <class I> OLVTypeCode_24_8 interfaceTypeCode();

// Makes `types` hold exactly the component's type list, in its order. A block shared with
// another handle is left to that handle unchanged.
void fillTypeList(OLVSequence<OLVTypeCode_24_8>& types);

} // namespace OLV::EOM::generated
