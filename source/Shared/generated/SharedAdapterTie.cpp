/*
 * Runs the object service behind a service object: construction builds a SharedAdapter, and the
 * interface operations are forwarded to it. The adapter receives this object's primary interface
 * and calls back through it, so the base parts must exist before it is built and outlast it.
 * Interface requests are answered from the parts joined here first, then by the kernel base.
 */
#include "generated/SharedAdapterTie.h"

#include "NameConstants.h"
#include "SharedAdapter.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {

SharedAdapterTie::SharedAdapterTie(OLVIFactoryAccess* factoryAccess)
    : OLVServiceJoin(factoryAccess, true) {
    // The object service already uses this object's service requests and create operations
    // while it is built.
    implementation_ = std::make_unique<SharedAdapter>(primaryInterface());
    // Tracking follows the build, so an object whose adapter throws never gets this far. The
    // outcome is not examined and cannot stop construction.
    OLVResult_24_8 tracked = OLVServiceAccess_24_8::trackObject();
    tracked.releaseDataReference();
}

SharedAdapterTie::~SharedAdapterTie() {
    // The adapter is deleted while the base parts it may call are still intact.
    implementation_.reset();
}

std::int32_t SharedAdapterTie::getInterface(const OLVUUID& id, void** out) {
    if (!out)
        return OLV_INTERFACE_NOT_FOUND;
    // Each part has its own address within the object, and void** carries no type, so the cast
    // must select the part before the pointer is stored. These branches add no reference.
    if (id == implementationIdentifier)
        *out = implementation_.get();
    else if (id == Framework::Scripting::OLVITypeProviderInterface::iid)
        *out = static_cast<Framework::Scripting::OLVITypeProviderInterface*>(this);
    else if (id == OLVIServiceInfoInterface::iid)
        *out = static_cast<OLVIServiceInfoInterface*>(this);
    else if (id == IEOMObjectServiceInterface::iid)
        *out = static_cast<IEOMObjectServiceInterface*>(this);
    else if (id == Framework::OLVIObjectCleanupInterface::iid)
        *out = static_cast<Framework::OLVIObjectCleanupInterface*>(this);
    else
        return OLVServiceAccess_24_8::getInterface(id, out);
    return OLV_INTERFACE_FOUND;
}

std::string SharedAdapterTie::getServiceName() {
    return "OLV.EOM.SharedAdapter:SharedAdapter";
}

void* SharedAdapterTie::getImplementation() {
    return implementation_.get();
}

// Like the forwards below, this needs the adapter to be built already; implementation_ is null
// until its constructor has returned.
void SharedAdapterTie::setFallbackFactory(
    const OLVSmartPointer<IEOMObjectFactoryInterface>& factory) {
    implementation_->setFallbackFactory(factory);
}

OLVSequence<UnicodeString> SharedAdapterTie::getAdaptedTypes() {
    return implementation_->getAdaptedTypes();
}

OLVSmartPointer<IEOMObjectManagerInterface>
SharedAdapterTie::getManager(const UnicodeString& typeName) {
    return implementation_->getManager(typeName);
}

void SharedAdapterTie::setDebug(std::int64_t level) {
    implementation_->setDebug(level);
}

std::int64_t SharedAdapterTie::getDebug(std::int64_t mask) {
    return implementation_->getDebug(mask);
}

OLVResult_24_8 SharedAdapterTie::cleanup() {
    return implementation_->cleanup();
}

} // namespace OLV::EOM::generated
