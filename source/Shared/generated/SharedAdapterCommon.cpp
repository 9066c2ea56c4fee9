/*
 * Implements the base that the component's service objects share: the forwards to the kernel and
 * the creation of ties. The class inherits the service-access operations twice, from the
 * component's interface and from the kernel base, and these overrides lead both to the kernel
 * base, so there is one reference count whichever interface is used. A create call passes its own
 * factory access to makeServiceObject. The new tie's constructor takes the creation reference and
 * builds the implementation object before the tie is handed out.
 */
#include "generated/SharedAdapterCommon.h"

#include "ModelTypeNames.h"
#include "NameConstants.h"
#include "SharedTypeNames.h"
#include "VersionFacts.h"
#include "generated/Ties.h"
#include "olv/eom/EOMExceptions.h"

namespace OLV::EOM::generated {
namespace {

// A new tie with its implementation object, handed out through its primary interface with the
// reference the tie holds from its construction. A throwing constructor leaves nothing: the
// language frees the storage after the built parts are destroyed.
template <class Tie, class... Arguments>
OLVIService makeServiceObject(OLVIFactoryAccess* factoryAccess, const Arguments&... arguments) {
    Tie* tie = new Tie(factoryAccess, arguments...);
    // The adopted service takes over the reference the constructor took instead of adding its own.
    // With an added one the count would start at 2 and the tie would outlive its last user.
    return OLVIService::adopt(tie->primaryInterface());
}

} // namespace

// With a table T, empty options become "#=T" and "a=1" becomes "a=1,serviceTable=T". Options
// already extended are not recognised: a second pass would give
// "a=1,serviceTable=T,serviceTable=T", so a request must come through here once.
std::string withServiceTable(const std::string& options) {
    if (options.empty())
        return std::string("#=") + serviceTableName;
    return options + ",serviceTable=" + serviceTableName;
}

SharedAdapterCommon::SharedAdapterCommon(OLVIFactoryAccess* factoryAccess, bool madeByFactory)
    : OLVServiceAccess_24_8(factoryAccess, madeByFactory) {}

SharedAdapterCommon::~SharedAdapterCommon() = default;

// The qualified name is essential in this and the following forwards: an unqualified call would
// find this override again and recurse without end.
void SharedAdapterCommon::addReference() {
    OLVServiceAccess_24_8::addReference();
}

void SharedAdapterCommon::releaseReference(std::int32_t& remaining) {
    OLVServiceAccess_24_8::releaseReference(remaining);
}

std::int64_t SharedAdapterCommon::getInstanceID() {
    return OLVServiceAccess_24_8::getInstanceID();
}

// A request without options reaches the kernel as it is; the service table is not added.
OLVIService SharedAdapterCommon::getService(const std::string& name, OLVResult_24_8& result) {
    return OLVServiceAccess_24_8::getService(name, result);
}

OLVIService SharedAdapterCommon::getService(const std::string& name, const std::string& options,
                                            OLVResult_24_8& result) {
    return OLVServiceAccess_24_8::getService(name, withServiceTable(options), result);
}

OLVIService SharedAdapterCommon::getService(const std::string& name, const std::string& options) {
    // Straight to the kernel's form with a result, so that the table is added once.
    OLVResult_24_8 ignored;
    // The result is dropped, so a caller that needs the outcome of the request must use the form
    // with a result parameter.
    return OLVServiceAccess_24_8::getService(name, withServiceTable(options), ignored);
}

OLVIService SharedAdapterCommon::getOLVIService() {
    return OLVServiceAccess_24_8::getOLVIService();
}

OLVSmartPointer<OLVIServiceProviderInterface> SharedAdapterCommon::getOLVIServiceProvider() {
    return OLVServiceAccess_24_8::getOLVIServiceProvider();
}

OLVSmartPointer<OLVIServicePublisherInterface> SharedAdapterCommon::getOLVIServicePublisher() {
    return OLVServiceAccess_24_8::getOLVIServicePublisher();
}

OLVSmartPointer<OLVIServiceFactoryInterface> SharedAdapterCommon::getOLVIServiceFactory() {
    return OLVServiceAccess_24_8::getOLVIServiceFactory();
}

OLVIFactoryAccess* SharedAdapterCommon::getFactoryAccess() {
    return OLVServiceAccess_24_8::getFactoryAccess();
}

void SharedAdapterCommon::addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface> provider) {
    OLVServiceAccess_24_8::addNewProvider(std::move(provider));
}

std::int32_t SharedAdapterCommon::compareReferenceCount(std::int32_t n) {
    return OLVServiceAccess_24_8::compareReferenceCount(n);
}

OLVResult_24_8 SharedAdapterCommon::trackObject() {
    return OLVServiceAccess_24_8::trackObject();
}

// Discards the context. SharedObjectTie overrides this and passes it to its aggregation part; the
// manager ties and SharedAdapterTie do not, so there the call has no effect.
void SharedAdapterCommon::setAggregationContext(std::string) {}

// The factory is passed on to the manager's constructor, together with the new tie's primary
// interface.
OLVIService SharedAdapterCommon::createGeneralizedPointManager(const Factory& factory) {
    return makeServiceObject<GeneralizedPointManagerTie>(getFactoryAccess(), factory);
}

// The manager, stored object and option reach the GeneralizedPoint constructor unchanged. If it
// throws, the exception passes through this call and no service is returned. The other three
// object creates work the same way.
OLVIService SharedAdapterCommon::createGeneralizedPoint(const Manager& manager,
                                                        const Stored& stored,
                                                        ConstructOption option) {
    return makeServiceObject<GeneralizedPointTie>(getFactoryAccess(), manager, stored, option);
}

OLVIService SharedAdapterCommon::createProfile1DContainerManager(const Factory& factory) {
    return makeServiceObject<Profile1DContainerManagerTie>(getFactoryAccess(), factory);
}

OLVIService SharedAdapterCommon::createProfile1DContainer(const Manager& manager,
                                                          const Stored& stored,
                                                          ConstructOption option) {
    return makeServiceObject<Profile1DContainerTie>(getFactoryAccess(), manager, stored, option);
}

OLVIService SharedAdapterCommon::createProfile1DManager(const Factory& factory) {
    return makeServiceObject<Profile1DManagerTie>(getFactoryAccess(), factory);
}

OLVIService SharedAdapterCommon::createProfile1D(const Manager& manager, const Stored& stored,
                                                 ConstructOption option) {
    return makeServiceObject<Profile1DTie>(getFactoryAccess(), manager, stored, option);
}

OLVIService SharedAdapterCommon::createRealRealTableManager(const Factory& factory) {
    return makeServiceObject<RealRealTableManagerTie>(getFactoryAccess(), factory);
}

OLVIService SharedAdapterCommon::createRealRealTable(const Manager& manager, const Stored& stored,
                                                     ConstructOption option) {
    return makeServiceObject<RealRealTableTie>(getFactoryAccess(), manager, stored, option);
}

} // namespace OLV::EOM::generated
