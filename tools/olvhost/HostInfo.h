// `olvhost info`: the version facts of the component SharedAdapter_10_0 and of its service
// factory, as the kernel sees them.
#pragma once

#include "olv/kernel/Kernel.h"

#include <ostream>

namespace olvhost {

inline constexpr const char* sharedAdapterComponent = "SharedAdapter_10_0";
inline constexpr const char* sharedAdapterService = "OLV.EOM.SharedAdapter";

// Loads the component into `kernel` and writes its facts to `out`, one "key: value" line each.
// Raises the kernel's exception when the component cannot be loaded.
void writeComponentInfo(OLV::Kernel& kernel, std::ostream& out);

} // namespace olvhost
