#include "generated/TypeCodes.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>
#include <vector>

namespace OLV::EOM::generated {
namespace {

using Framework::OLVIObjectCleanupInterface;
using Framework::Scripting::OLVITypeProviderInterface;

// One cache variable per interface, and one per type known here only by its identifier.
template <class I> constinit OLVTypeCode_24_8 interfaceTypeCodeCache{};
template <std::uint64_t First, std::uint64_t Second>
constinit OLVTypeCode_24_8 identifiedTypeCodeCache{};

const OLVTypeCode_24_8& fromCache(const OLVUUID& identifier, OLVTypeCode_24_8& cache) {
    // The kernel call is safe when two threads find the same variable empty: one fill wins.
    if (cache.isEmpty())
        getCachedTypeCodeInit_24_8(identifier.first, identifier.second, cache);
    return cache;
}

template <std::uint64_t First, std::uint64_t Second> const OLVTypeCode_24_8& identifiedTypeCode() {
    return fromCache(OLVUUID{First, Second}, identifiedTypeCodeCache<First, Second>);
}

// The kernel's own type codes are found by name under the kernel's lock, so each is fetched once
// and kept like the others.
template <OLVTypeCode_24_8 (*Get)()> constinit OLVTypeCode_24_8 kernelTypeCodeCache{};

template <OLVTypeCode_24_8 (*Get)()> const OLVTypeCode_24_8& kernelTypeCode() {
    OLVTypeCode_24_8& cache = kernelTypeCodeCache<Get>;
    if (cache.isEmpty()) {
        const OLVTypeCode_24_8 fetched = Get();
        if (OLVTypeCodeObject* object = fetched.get()) {
            object->references.fetch_add(1, std::memory_order_relaxed); // the one the cache adopts
            cache.fillIfEmpty(object);
        }
    }
    return cache;
}

template <class I> const OLVTypeCode_24_8& cachedInterfaceTypeCode() {
    return fromCache(descriptorOf<I>().identifier, interfaceTypeCodeCache<I>);
}

// Runs of equal entries of the type list, in their order.
struct TypeRun {
    const OLVTypeCode_24_8& (*code)();
    std::size_t count;
};

constexpr TypeRun typeList[] = {
    {&cachedInterfaceTypeCode<IEOMGeneralizedPointInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMGeneralizedPointManagerInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMObjectServiceInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMProfile1DInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMProfile1DContainerInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMProfile1DContainerManagerInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMProfile1DManagerInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMRealRealTableInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMRealRealTableManagerInterface>, 1},
    {&cachedInterfaceTypeCode<OLVIObjectCleanupInterface>, 1},
    {&cachedInterfaceTypeCode<OLVITypeProviderInterface>, 1},
    {&kernelTypeCode<&getTC_OLV_OLVIService_24_8>, 1},
    {&cachedInterfaceTypeCode<IEOMGeneralizedPointInterface>, 3},
    {&cachedInterfaceTypeCode<IEOMGeometryInterface>, 2},
    {&cachedInterfaceTypeCode<IEOMMeshBodyInterface>, 2},
    {&cachedInterfaceTypeCode<IEOMObjectFactoryInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMObjectManagerInterface>, 1},
    {&cachedInterfaceTypeCode<IEOMProfile1DInterface>, 4},
    {&cachedInterfaceTypeCode<IEOMProfile1DContainerInterface>, 3},
    {&identifiedTypeCode<0xddbeb456865d3f64, 0xa466242b6f1778e3>, 1},
    {&cachedInterfaceTypeCode<IEOMRealRealTableInterface>, 3},
    {&identifiedTypeCode<0x9262e6cb85603f3e, 0xb62a7e0d0113cf05>, 3},
    {&identifiedTypeCode<0xcf10c1e3c04c33cf, 0x96f9f9b877520f0d>, 1},
    {&kernelTypeCode<&getTC_OLV_OLVIService_24_8>, 12},
    {&kernelTypeCode<&getTC_OLV_OLVUStringSequence_24_8>, 5},
    {&identifiedTypeCode<0x358aea524af53b4f, 0x97d8c00872628f16>, 4},
};

constexpr std::size_t entryCount() {
    std::size_t total = 0;
    for (const TypeRun& run : typeList)
        total += run.count;
    return total;
}
static_assert(entryCount() == typeListLength);

} // namespace

template <class I> OLVTypeCode_24_8 interfaceTypeCode() {
    return cachedInterfaceTypeCode<I>();
}

// Each entry is assigned straight from its cache variable: one reference taken for it and the
// one it replaces let go, with no temporary handle between them.
void fillTypeList(OLVSequence<OLVTypeCode_24_8>& types) {
    std::vector<OLVTypeCode_24_8>& entries = types.elements();
    entries.resize(typeListLength);
    std::size_t index = 0;
    for (const TypeRun& run : typeList) {
        const OLVTypeCode_24_8& code = run.code();
        for (std::size_t n = 0; n < run.count; ++n)
            entries[index++] = code;
    }
}

} // namespace OLV::EOM::generated
