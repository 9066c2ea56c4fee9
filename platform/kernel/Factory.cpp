/*
 * Base class of the service factories: it publishes itself while being constructed, counts its
 * references and turns createServiceAccess into getServiceInstance. Publishing is what hands the
 * kernel its reference and gives the factory its factoryAccess_. orphanFactory ends the service
 * for good; after it, factoryAccess_ is no longer used.
 */
#include "olv/kernel/ServiceAccess.h"

#include "KernelInternal.h"

namespace OLV {

OLVFactory_24_8::OLVFactory_24_8(OLVSmartPointer<OLVIServicePublisherInterface>& publisher,
                                 const std::string& serviceName, bool flag,
                                 const std::string& majorVersion, const std::string& minorVersion,
                                 const std::string& typeCodeText)
    : instanceId_(KernelInternal::nextInstanceId()), serviceName_(serviceName), flag_(flag),
      majorVersion_(majorVersion), minorVersion_(minorVersion), typeCodeText_(typeCodeText) {
    if (publisher.isNull())
        KernelInternal::raiseSystemError(OLV_NO_KERNEL, "Cannot publish the factory of \"" +
                                                            serviceName +
                                                            "\": there is no publisher");
    // The publisher must not call the derived factory here: it is not constructed yet.
    const OLVResult_24_8 published = publisher->publishFactory(serviceName_, this);
    // Raising here ends the construction, so a factory that could not be published never comes
    // into existence and its destructor does not run.
    if (published.failed())
        KernelInternal::raiseSystemError(published.code(), published.toString(0, 1));
}

OLVFactory_24_8::~OLVFactory_24_8() {
    // A factory that dies before being orphaned must tell the kernel, whose table still points to
    // it. After orphaning, the access object may already be freed.
    if (!orphaned_ && factoryAccess_)
        KernelInternal::factoryDestroyed(factoryAccess_, this);
}

void OLVFactory_24_8::addReference() {
    references_.fetch_add(1, std::memory_order_relaxed);
}

void OLVFactory_24_8::releaseReference(std::int32_t& remaining) {
    // fetch_sub returns the old count, so 1 becomes a remaining 0 and deletes the object. The
    // acquire and release ordering lets the deleting thread see what other threads wrote before
    // they released. No member may be touched after the delete.
    remaining = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
        delete this;
}

std::int32_t OLVFactory_24_8::getInterface(const OLVUUID& id, void** out) {
    // Both identifiers are answered with the same pointer, and no reference is added for it.
    if (!out || (id != OLVIServiceInterface::iid && id != OLVIServiceFactoryInterface::iid))
        return OLV_INTERFACE_NOT_FOUND;
    *out = static_cast<OLVIServiceFactoryInterface*>(this);
    return OLV_INTERFACE_FOUND;
}

std::int64_t OLVFactory_24_8::getInstanceID() {
    return instanceId_;
}

OLVResult_24_8 OLVFactory_24_8::getServiceInstance(const std::string&,
                                                   OLVSmartPointer<OLVIServiceProviderInterface>,
                                                   OLVIService& service) {
    // An orphaned factory's access may be gone with its kernel, so it makes nothing more.
    if (orphaned_)
        return OLVResult_24_8(OLV_FACTORY_ORPHANED,
                              "The factory of \"" + serviceName_ +
                                  "\" no longer serves: its kernel let go of it");
    // The derived class returns a bare new object, which the smart pointer below takes over. On
    // failure `service` is left as the caller passed it.
    OLVIServiceAccess* created = createServiceAccess(factoryAccess_);
    if (!created)
        return OLVResult_24_8(OLV_SERVICE_NOT_SERVED,
                              "The factory of \"" + serviceName_ + "\" made no service object");
    service = OLVIService(static_cast<OLVIServiceInterface*>(created));
    return OLVResult_24_8();
}

OLVResult_24_8 OLVFactory_24_8::orphanFactory() {
    // Only new requests are stopped; objects made earlier are not touched.
    orphaned_ = true;
    return OLVResult_24_8();
}

// The factory may be unpublished once the kernel no longer serves through it.
bool OLVFactory_24_8::checkServiceUnpublish() {
    return orphaned_;
}

} // namespace OLV
