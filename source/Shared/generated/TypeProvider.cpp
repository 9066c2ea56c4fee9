#include "generated/TypeCodes.h"

#include "NameConstants.h"
#include "olv/eom/EOMExceptions.h"
#include "olv/shared/SharedInterfaces.h"

#include <cstdint>

namespace OLV::EOM::generated {
namespace {

using Framework::OLVIObjectCleanupInterface;
using Framework::Scripting::OLVITypeProviderInterface;

// One cache variable per interface, and one per type known here only by its identifier.
template <class I> constinit OLVTypeCode_24_8 interfaceTypeCodeCache{};
template <std::uint64_t First, std::uint64_t Second>
constinit OLVTypeCode_24_8 identifiedTypeCodeCache{};

OLVTypeCode_24_8 fromCache(const OLVUUID& identifier, OLVTypeCode_24_8& cache) {
    // The kernel call is safe when two threads find the same variable empty: one fill wins.
    if (cache.isEmpty())
        getCachedTypeCodeInit_24_8(identifier.first, identifier.second, cache);
    return cache;
}

template <std::uint64_t First, std::uint64_t Second> OLVTypeCode_24_8 identifiedTypeCode() {
    return fromCache(OLVUUID{First, Second}, identifiedTypeCodeCache<First, Second>);
}

// Runs of equal entries of the type list, in their order.
struct TypeRun {
    OLVTypeCode_24_8 (*code)();
    std::size_t count;
};

constexpr TypeRun typeList[] = {
    {&interfaceTypeCode<IEOMGeneralizedPointInterface>, 1},
    {&interfaceTypeCode<IEOMGeneralizedPointManagerInterface>, 1},
    {&interfaceTypeCode<IEOMObjectServiceInterface>, 1},
    {&interfaceTypeCode<IEOMProfile1DInterface>, 1},
    {&interfaceTypeCode<IEOMProfile1DContainerInterface>, 1},
    {&interfaceTypeCode<IEOMProfile1DContainerManagerInterface>, 1},
    {&interfaceTypeCode<IEOMProfile1DManagerInterface>, 1},
    {&interfaceTypeCode<IEOMRealRealTableInterface>, 1},
    {&interfaceTypeCode<IEOMRealRealTableManagerInterface>, 1},
    {&interfaceTypeCode<OLVIObjectCleanupInterface>, 1},
    {&interfaceTypeCode<OLVITypeProviderInterface>, 1},
    {&getTC_OLV_OLVIService_24_8, 1},
    {&interfaceTypeCode<IEOMGeneralizedPointInterface>, 3},
    {&interfaceTypeCode<IEOMGeometryInterface>, 2},
    {&interfaceTypeCode<IEOMMeshBodyInterface>, 2},
    {&interfaceTypeCode<IEOMObjectFactoryInterface>, 1},
    {&interfaceTypeCode<IEOMObjectManagerInterface>, 1},
    {&interfaceTypeCode<IEOMProfile1DInterface>, 4},
    {&interfaceTypeCode<IEOMProfile1DContainerInterface>, 3},
    {&identifiedTypeCode<0xddbeb456865d3f64, 0xa466242b6f1778e3>, 1},
    {&interfaceTypeCode<IEOMRealRealTableInterface>, 3},
    {&identifiedTypeCode<0x9262e6cb85603f3e, 0xb62a7e0d0113cf05>, 3},
    {&identifiedTypeCode<0xcf10c1e3c04c33cf, 0x96f9f9b877520f0d>, 1},
    {&getTC_OLV_OLVIService_24_8, 12},
    {&getTC_OLV_OLVUStringSequence_24_8, 5},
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
    return fromCache(descriptorOf<I>().identifier, interfaceTypeCodeCache<I>);
}

void fillTypeList(OLVSequence<OLVTypeCode_24_8>& types) {
    types.unshare();
    types.resize(typeListLength);
    std::size_t index = 0;
    for (const TypeRun& run : typeList) {
        for (std::size_t n = 0; n < run.count; ++n) {
            const OLVTypeCode_24_8 code = run.code();
            types.at(index++) = code;
        }
    }
}

} // namespace OLV::EOM::generated
