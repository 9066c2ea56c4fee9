// The type list that every service object offers to scripting.
#include "SharedFixture.h"

#include <set>

namespace shared_test {
namespace {

// Holds a manager and a point next to the fixture's object service, so the tests can ask three
// kinds of service object for their lists.
class TypeProviderTest : public SharedTest {
protected:
    TypeProviderTest()
        : points(
              narrowTo<IEOMGeneralizedPointManagerInterface>(manager(u"Shared::GeneralizedPoint"))),
          point(points->create(UnicodeString(u"point"), root())) {}
    // Lets go of the point before the manager that created it, and of both before the base
    // fixture's destructor runs.
    ~TypeProviderTest() override {
        point.reset();
        points.reset();
    }

    // Starts from an empty sequence, so the result is what getTypes alone put there. Tests that
    // need a filled or shared sequence call getTypes themselves.
    static OLVSequence<OLVTypeCode_24_8> typesOf(const OLVIService& holder) {
        OLVSequence<OLVTypeCode_24_8> types;
        narrowTo<OLVITypeProviderInterface>(holder)->getTypes(types);
        return types;
    }

    OLVSmartPointer<IEOMGeneralizedPointManagerInterface> points;
    OLVSmartPointer<IEOMGeneralizedPointInterface> point;
};

// What each entry is, by its type code: an interface's name, an identifier, or a predefined type.
struct Entry {
    // A row covers the entries from first to first + count - 1: the row {12, 3} stands for entries
    // 12, 13 and 14.
    std::size_t first;
    std::size_t count;
    OLVUUID identifier;
    const char* name; // a named interface, or null
};

// The rows must stay clear of entry 11 and of entries 36 to 52, which the first test compares with
// two other type codes. The last row starts at 53 and has 4 entries, so it ends at 56, the last
// index of a list of 57.
const Entry expectedEntries[] = {
    {0, 1, IEOMGeneralizedPointInterface::iid, "OLV.EOM.IEOMGeneralizedPoint"},
    {1, 1, IEOMGeneralizedPointManagerInterface::iid, "OLV.EOM.IEOMGeneralizedPointManager"},
    {2, 1, IEOMObjectServiceInterface::iid, "OLV.EOM.IEOMObjectService"},
    {3, 1, IEOMProfile1DInterface::iid, "OLV.EOM.IEOMProfile1D"},
    {4, 1, IEOMProfile1DContainerInterface::iid, "OLV.EOM.IEOMProfile1DContainer"},
    {5, 1, IEOMProfile1DContainerManagerInterface::iid, "OLV.EOM.IEOMProfile1DContainerManager"},
    {6, 1, IEOMProfile1DManagerInterface::iid, "OLV.EOM.IEOMProfile1DManager"},
    {7, 1, IEOMRealRealTableInterface::iid, "OLV.EOM.IEOMRealRealTable"},
    {8, 1, IEOMRealRealTableManagerInterface::iid, "OLV.EOM.IEOMRealRealTableManager"},
    {9, 1, OLVIObjectCleanupInterface::iid, "OLV.Framework.OLVIObjectCleanup"},
    {10, 1, OLVITypeProviderInterface::iid, "OLV.Framework.Scripting.OLVITypeProvider"},
    {12, 3, IEOMGeneralizedPointInterface::iid, "OLV.EOM.IEOMGeneralizedPoint"},
    {15, 2, IEOMGeometryInterface::iid, "OLV.EOM.IEOMGeometry"},
    {17, 2, IEOMMeshBodyInterface::iid, "OLV.EOM.IEOMMeshBody"},
    {19, 1, IEOMObjectFactoryInterface::iid, "OLV.EOM.IEOMObjectFactory"},
    {20, 1, IEOMObjectManagerInterface::iid, "OLV.EOM.IEOMObjectManager"},
    {21, 4, IEOMProfile1DInterface::iid, "OLV.EOM.IEOMProfile1D"},
    {25, 3, IEOMProfile1DContainerInterface::iid, "OLV.EOM.IEOMProfile1DContainer"},
    {28, 1, {0xddbeb456865d3f64, 0xa466242b6f1778e3}, nullptr},
    {29, 3, IEOMRealRealTableInterface::iid, "OLV.EOM.IEOMRealRealTable"},
    {32, 3, {0x9262e6cb85603f3e, 0xb62a7e0d0113cf05}, nullptr},
    {35, 1, {0xcf10c1e3c04c33cf, 0x96f9f9b877520f0d}, nullptr},
    {53, 4, {0x358aea524af53b4f, 0x97d8c00872628f16}, nullptr},
};

TEST_F(TypeProviderTest, ListsTheComponentsTypesInTheirOrder) {
    const auto types = typesOf(service);
    // Ends the test on a wrong length, because the loops below index up to entry 56.
    ASSERT_EQ(types.size(), 57u);
    for (const auto& [first, count, identifier, name] : expectedEntries) {
        for (std::size_t i = first; i < first + count; ++i) {
            EXPECT_EQ(types[i].identifier(), identifier) << "entry " << i;
            if (name) {
                EXPECT_EQ(types[i].name(), name) << "entry " << i;
            }
            // Entries of one row must equal each other as whole type codes. This also covers the
            // rows without a name, where the identifier is the only other check.
            EXPECT_EQ(types[i], types[first]) << "entry " << i;
        }
    }
    // These two codes fill the places the table leaves out: untyped at 11 and 36 to 47, texts at
    // 48 to 52.
    const OLVTypeCode_24_8 untyped = getTC_OLV_OLVIService_24_8();
    const OLVTypeCode_24_8 texts = getTC_OLV_OLVUStringSequence_24_8();
    EXPECT_EQ(types[11], untyped);
    for (std::size_t i = 36; i < 48; ++i)
        EXPECT_EQ(types[i], untyped) << "entry " << i;
    for (std::size_t i = 48; i < 53; ++i)
        EXPECT_EQ(types[i], texts) << "entry " << i;
}

// The test above checks the object service's list entry by entry, so comparing the other two lists
// with it carries that result over to the manager and the point.
TEST_F(TypeProviderTest, EveryKindOfServiceObjectGivesTheSameList) {
    const auto fromObjectService = typesOf(service);
    EXPECT_EQ(typesOf(asService(points)), fromObjectService);
    EXPECT_EQ(typesOf(asService(point)), fromObjectService);
}

// The reference count of a single type code is the probe. 60 copies go in and 57 entries come out,
// so the count returns to its start only if the 57 replaced entries and the 3 cut ones all gave up
// their reference.
TEST_F(TypeProviderTest, ALongerListIsCutAndItsSurplusReleased) {
    const OLVTypeCode_24_8 surplus = getCachedTypeCode_24_8("OLV.Test.Surplus", false);
    const std::int32_t held = surplus.referenceCount();
    OLVSequence<OLVTypeCode_24_8> types;
    for (int i = 0; i < 60; ++i)
        types.push_back(surplus);
    // Shows that each copy in the sequence holds a reference; otherwise the count after getTypes
    // would prove nothing.
    ASSERT_EQ(surplus.referenceCount(), held + 60);
    narrowTo<OLVITypeProviderInterface>(service)->getTypes(types);
    EXPECT_EQ(types.size(), 57u);
    EXPECT_EQ(surplus.referenceCount(), held);
    EXPECT_EQ(types, typesOf(service));
}

// After the copy, types and other hold the same block. getTypes has to give types a block of its
// own instead of writing into the shared one, or the two entries of other would change.
TEST_F(TypeProviderTest, ASharedBlockStaysWithItsOtherHolder) {
    const OLVTypeCode_24_8 mine = getCachedTypeCode_24_8("OLV.Test.Mine", false);
    OLVSequence<OLVTypeCode_24_8> other{mine, mine};
    OLVSequence<OLVTypeCode_24_8> types = other;
    // The old block stays alive through other, so its address cannot be reused for the new block
    // and the comparison of addresses below is reliable.
    const auto* oldBlock = other.block();
    narrowTo<OLVITypeProviderInterface>(asService(point))->getTypes(types);
    EXPECT_NE(types.block(), oldBlock);
    EXPECT_EQ(types.blockCount(), 1);
    EXPECT_EQ(types.size(), 57u);
    EXPECT_EQ(other.block(), oldBlock);
    // A count of 1 shows that types gave up its hold on the old block.
    EXPECT_EQ(other.blockCount(), 1);
    EXPECT_EQ(other, (OLVSequence<OLVTypeCode_24_8>{mine, mine}));
}

// The interface type codes come from the kernel once; later lists only add references.
TEST_F(TypeProviderTest, TheCachesAreFilledOnce) {
    // The set merges identifiers that stand in two rows. The interfaces at 0, 3, 4 and 7 come back
    // at 12, 21, 25 and 29, so 23 rows give 19 identifiers.
    const std::set<std::pair<std::uint64_t, std::uint64_t>> cached = [] {
        std::set<std::pair<std::uint64_t, std::uint64_t>> ids;
        for (const auto& entry : expectedEntries)
            ids.insert({entry.identifier.first, entry.identifier.second});
        return ids;
    }();
    ASSERT_EQ(cached.size(), 19u);

    // Clears the records first, so that only the type codes initialised by the next call are
    // counted.
    KernelRecords::reset();
    typesOf(service);
    const auto first = KernelRecords::typeCodeInits();
    // The component was loaded afresh by this test's kernel, so its caches started empty.
    EXPECT_EQ(first.size(), 19u);
    std::set<std::pair<std::uint64_t, std::uint64_t>> filled;
    for (const auto& init : first) {
        EXPECT_TRUE(cached.count({init.first, init.second}))
            << std::hex << init.first << ' ' << init.second;
        // insert reports false for an identifier it already holds. With 19 records, all of them
        // expected and none repeated, the records match the expected set exactly.
        EXPECT_TRUE(filled.insert({init.first, init.second}).second)
            << "filled twice: " << std::hex << init.first;
    }
    // A second call on the same object and a first call on a different kind of object must both do
    // without the kernel, so the caches are shared between objects.
    KernelRecords::reset();
    typesOf(service);
    typesOf(asService(point));
    EXPECT_TRUE(KernelRecords::typeCodeInits().empty());
}

} // namespace
} // namespace shared_test
