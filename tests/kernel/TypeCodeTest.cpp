/*
 * Checks that type codes and interface descriptors are made once and shared, even when eight
 * threads ask for them together. Type codes are reached through a two-part identifier or a name,
 * and the kernel's records tell how often a cache was filled. Names outlive a test, so the tests
 * use types and names of their own.
 */
#include "olv/kernel/Kernel.h"
#include "olv/kernel/OLVSmartPointer.h"
#include "olv/kernel/OLVTypeCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace OLV {
namespace {

constexpr int threadCount = 8;

// Runs `work` on eight threads released together.
template <class Work> void onEightThreadsAtOnce(Work work) {
    // Holds the threads until the last has arrived, so that their calls overlap as much as
    // possible.
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            work(i);
        });
    // The threads refer to start and work on this stack frame, so they must end before the
    // function returns.
    for (std::thread& t : threads)
        t.join();
}

// Counts the fills of one identifier, whatever else the records hold.
std::size_t initsOf(std::uint64_t first, std::uint64_t second) {
    const auto inits = KernelRecords::typeCodeInits();
    return static_cast<std::size_t>(
        std::count_if(inits.begin(), inits.end(), [&](const auto& init) {
            return init.first == first && init.second == second;
        }));
}

TEST(TypeCodeCache, ConcurrentFirstUseFillsOnce) {
    constexpr std::uint64_t first = 0x1111222233334444, second = 0x5555666677778888;
    KernelRecords::reset();
    OLVTypeCode_24_8 cache;
    // One slot for each thread, so the writes need no lock.
    std::vector<OLVTypeCodeObject*> seen(threadCount);
    onEightThreadsAtOnce([&](int i) {
        // Several threads may find the cache empty and make the call; one of them must fill it and
        // the others must leave it as it is.
        if (cache.isEmpty())
            getCachedTypeCodeInit_24_8(first, second, cache);
        seen[static_cast<std::size_t>(i)] = cache.get();
    });
    EXPECT_EQ(initsOf(first, second), 1u);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](auto* o) { return o == cache.get(); }));
    EXPECT_EQ(cache.identifier(), (OLVUUID{first, second}));

    // The cache is already filled, so this adds no record.
    getCachedTypeCodeInit_24_8(first, second, cache);
    EXPECT_EQ(initsOf(first, second), 1u);

    OLVTypeCode_24_8 other;
    // A second cache is filled separately, which makes the record 2, yet it receives the same type
    // code.
    getCachedTypeCodeInit_24_8(first, second, other);
    EXPECT_EQ(other, cache);
    EXPECT_EQ(initsOf(first, second), 2u);
}

// Used in no other test here, so its descriptor is first made in the race below.
struct FreshInterface : OLVIServiceInterface {
    static constexpr OLVUUID iid{0x0123456789abcdef, 0xfedcba9876543210};
    static constexpr const char* iname = "OLV.Test.IFresh";
};

TEST(Descriptor, ConcurrentFirstUseMakesOneDescriptorAndNamesTheTypeCode) {
    std::vector<const OLVInterfaceDescriptor*> seen(threadCount);
    onEightThreadsAtOnce(
        [&](int i) { seen[static_cast<std::size_t>(i)] = &descriptorOf<FreshInterface>(); });
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](auto* d) { return d == seen[0]; }));
    EXPECT_EQ(seen[0]->name, "OLV.Test.IFresh");
    EXPECT_EQ(seen[0]->identifier, FreshInterface::iid);
    EXPECT_FALSE(seen[0]->owned);

    OLVTypeCode_24_8 cache;
    // The descriptor made above ties the name to this identifier, so the type code is of kind
    // Interface and can be found by name as well.
    getCachedTypeCodeInit_24_8(FreshInterface::iid.first, FreshInterface::iid.second, cache);
    EXPECT_EQ(cache.name(), "OLV.Test.IFresh");
    EXPECT_EQ(cache.get()->kind, OLVTypeKind::Interface);
    EXPECT_EQ(getCachedTypeCode_24_8("OLV.Test.IFresh", true), cache);
}

TEST(TypeCode, NamedAndPredefinedCodesAreOnePerType) {
    static int run = 0; // the kernel keeps every name for the life of the process
    // A repeat of the test in the same process needs a new name, or the check for an unknown name
    // would fail.
    const std::string name = "OLV.Test.UnknownType" + std::to_string(++run);
    // With true an unknown name gives an empty code and creates nothing. With false the next call
    // makes a Named code, which a lookup with true then finds.
    EXPECT_TRUE(getCachedTypeCode_24_8(name, true).isEmpty());
    const OLVTypeCode_24_8 named = getCachedTypeCode_24_8(name, false);
    EXPECT_EQ(named.get()->kind, OLVTypeKind::Named);
    EXPECT_EQ(named.name(), name);
    EXPECT_EQ(getCachedTypeCode_24_8(name, true), named);
    // Others may hold references too, so the test compares against this count and expects a change
    // of one.
    const std::int32_t references = named.referenceCount();
    {
        const OLVTypeCode_24_8 copy = named;
        EXPECT_EQ(named.referenceCount(), references + 1);
    }
    EXPECT_EQ(named.referenceCount(), references);

    const OLVTypeCode_24_8 service = getTC_OLV_OLVIService_24_8();
    EXPECT_EQ(service.name(), "OLV.OLVIService");
    EXPECT_EQ(service.get()->kind, OLVTypeKind::Predefined);
    // The service identifier leads to the predefined code, not to another one made for the
    // interface.
    OLVTypeCode_24_8 fromIdentifier;
    getCachedTypeCodeInit_24_8(OLVIServiceInterface::iid.first, OLVIServiceInterface::iid.second,
                               fromIdentifier);
    EXPECT_EQ(fromIdentifier, service);

    const OLVTypeCode_24_8 strings = getTC_OLV_OLVUStringSequence_24_8();
    EXPECT_EQ(strings.get()->kind, OLVTypeKind::Predefined);
    EXPECT_EQ(strings, getTC_OLV_OLVUStringSequence_24_8());
    EXPECT_NE(strings, service);
}

} // namespace
} // namespace OLV
