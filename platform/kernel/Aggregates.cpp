/*
 * Lets an object answer for interfaces that another object, its aggregate, implements.
 * getInterface asks the virtual getAggregatedInterface for a candidate, queries that candidate and
 * keeps a reference to it once it has delivered. An empty aggregation context switches the lookup
 * off. The mutex guards the context and the list of aggregates, and is not held while the
 * candidate is chosen or queried.
 */
#include "olv/kernel/Kernel.h"
#include "olv/kernel/ServiceAccess.h"

#include <algorithm>

namespace OLV {

OLVServiceAggregates_24_8::OLVServiceAggregates_24_8() = default;
OLVServiceAggregates_24_8::~OLVServiceAggregates_24_8() = default;

void OLVServiceAggregates_24_8::setAggregationContext(std::string context) {
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

std::string OLVServiceAggregates_24_8::getAggregationContext() const {
    std::lock_guard lock(mutex_);
    return context_;
}

std::int32_t OLVServiceAggregates_24_8::getInterface(const OLVUUID& id, void** out,
                                                     const OLVIService& self) {
    // Works on a copy, so a concurrent setAggregationContext cannot change the context in the
    // middle of a lookup.
    const std::string context = getAggregationContext();
    if (context.empty() || !out)
        return OLV_INTERFACE_NOT_FOUND;
    OLVIService service;
    AggregationType type = AggregationType::None;
    OLVUUIDSequence identifiers;
    const OLVResult_24_8 found = getAggregatedInterface(id, context, service, type, identifiers);
    if (found.failed()) {
        reportAggregationError(found);
        return OLV_INTERFACE_NOT_FOUND;
    }
    // The object itself as its own aggregate would ask itself again without end.
    if (type == AggregationType::None || service.isNull() || service == self)
        return OLV_INTERFACE_NOT_FOUND;
    const std::int32_t rc = service->getInterface(id, out);
    if (rc != OLV_INTERFACE_FOUND)
        return rc;
    // The caller now has a pointer into the aggregate, so this object holds the aggregate from
    // here on. The search keeps repeated lookups from adding the same one twice.
    std::lock_guard lock(mutex_);
    if (std::find(aggregates_.begin(), aggregates_.end(), service) == aggregates_.end())
        aggregates_.push_back(std::move(service));
    return OLV_INTERFACE_FOUND;
}

// The base delegates nothing; objects that aggregate others override this.
OLVResult_24_8 OLVServiceAggregates_24_8::getAggregatedInterface(const OLVUUID&, const std::string&,
                                                                 OLVIService& service,
                                                                 AggregationType& type,
                                                                 OLVUUIDSequence&) {
    // Success with no service makes getInterface answer "not found" without logging an error.
    service.reset();
    type = AggregationType::None;
    return OLVResult_24_8();
}

void OLVServiceAggregates_24_8::reportAggregationError(const OLVResult_24_8& result) {
    KernelLog::write("OLV kernel: aggregated interface lookup failed: " + result.toString(1, 1));
}

} // namespace OLV
