// Small helpers of the core's sources: texts for messages and weak references of the objects
// the core must not keep alive.
#pragma once

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/core/CoreVocabulary.h"
#include "olv/kernel/ServiceInterfaces.h"
#include "olv/kernel/StringUtility.h"

#include <string>

namespace OLV::EOM::Core {

[[noreturn]] inline void throwKernelShutDown() {
    throwEOMError(CoreError::KernelShutDown, std::string("The kernel of the core service \"") +
                                                 coreServiceName + "\" has shut down");
}

inline std::string narrowText(const UnicodeString& text) {
    return StringUtility::baseStringUtilityInstance_24_8().stringFromUString(text, true);
}

// The weak reference of an object, or an EOMException naming `what` when it offers none.
template <class I>
OLVSmartPointer<OLVIWeakReferenceInterface> weakReferenceOf(const OLVSmartPointer<I>& object,
                                                            const std::string& what) {
    OLVSmartPointer<OLVIWeakReferenceSupportInterface> support;
    narrow(support, object, false);
    OLVSmartPointer<OLVIWeakReferenceInterface> weak;
    if (!support.isNull())
        weak = support->getWeakReference();
    if (weak.isNull())
        throwEOMError(CoreError::NoWeakReference,
                      "The core holds " + what + " weakly, but it offers no weak reference");
    return weak;
}

} // namespace OLV::EOM::Core
