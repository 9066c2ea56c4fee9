// The proxy cache and the object factory: one live wrapper per stored object, held weakly.
#include "CoreTestSupport.h"

#include "olv/eom/StoreAccess.h"

#include <vector>

namespace OLV::EOM::CoreTest {
namespace {

class ProxyCache : public ModelFixture {
protected:
    ProxyCache() : ModelFixture("cache.olvm") {}
};

TEST_F(ProxyCache, ReturnsTheLiveWrapperWithoutHoldingIt) {
    auto geometry = narrowTo<IEOMObjectInterface>(core->geometry->createGeometry("V", root));
    const auto stored = storedOf(geometry);
    const std::int64_t firstInstance = geometry->getInstanceID();
    const std::int64_t objectsWithWrapper = liveCoreObjects();
    EXPECT_EQ(core->cache->getLiveObjectCount(), 1);
    EXPECT_EQ(referencesOf(geometry), 1);

    EXPECT_EQ(core->cache->lookupObject(stored).get(), geometry.get());
    EXPECT_EQ(narrowTo<IEOMObjectInterface>(core->factory->wrapStoredObject(stored)).get(),
              geometry.get());
    // Neither the lookups nor the cache kept a reference.
    EXPECT_EQ(referencesOf(geometry), 1);

    geometry.reset();
    EXPECT_EQ(liveCoreObjects(), objectsWithWrapper - 1);
    EXPECT_TRUE(core->cache->lookupObject(stored).isNull());
    EXPECT_TRUE(stored->liveWrapper().isNull());
    EXPECT_EQ(core->cache->getLiveObjectCount(), 0);

    // A dead wrapper is replaced by a new one, which is then the live wrapper.
    const auto again = narrowTo<IEOMGeometryInterface>(core->factory->wrapStoredObject(stored));
    EXPECT_NE(again->getInstanceID(), firstInstance);
    EXPECT_EQ(core->cache->getLiveObjectCount(), 1);
    EXPECT_EQ(core->cache->lookupObject(stored).get(),
              static_cast<IEOMObjectInterface*>(again.get()));
    EXPECT_EQ(narrowTo<IEOMGeometryInterface>(core->factory->wrapStoredObject(stored)).get(),
              again.get());
    EXPECT_EQ(referencesOf(again), 1);
}

// Enough objects that the cache drops dead entries on its own while they are entered.
TEST_F(ProxyCache, CountsAndFindsOnlyTheWrappersStillHeld) {
    constexpr int count = 150;
    std::vector<OLVSmartPointer<IEOMObjectInterface>> wrappers;
    std::vector<OLVSmartPointer<IDynamicPersistentObjectInterface>> stored;
    for (int i = 0; i < count; ++i) {
        const std::string name = "G" + std::to_string(i);
        wrappers.push_back(core->geometry->createMeshBody(name.c_str(), root));
        stored.push_back(storedOf(wrappers.back()));
        if (i % 3 != 0)
            wrappers.back().reset();
    }
    EXPECT_EQ(core->cache->getLiveObjectCount(), count / 3);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(core->cache->lookupObject(stored[i]).get(), wrappers[i].get()) << i;
}

TEST_F(ProxyCache, RefusesWhatCannotBeCached) {
    EXPECT_EQ(eomErrorOf([&] { core->cache->cacheObject({}); }).errorCode,
              Core::CoreError::InvalidArgument);
    EXPECT_TRUE(core->cache->lookupObject({}).isNull());
    EXPECT_TRUE(core->factory->wrapStoredObject({}).isNull());
}

// Every stored object that is not a geometry or mesh body, for which no manager is registered.
TEST_F(ProxyCache, AStoredTypeWithoutManagerGivesAnErrorNamingIt) {
    const auto vertex = core->geometry->createGeometry("V", root);
    const auto mesh = core->geometry->createMesh("M", vertex, ArrayPtr1<std::int64_t>{1}, {});
    const std::uint64_t revision = model->getRevision();
    const OLVSmartPointer<IPersistentObjectInterface> unserved[] = {
        narrowTo<IPersistentObjectInterface>(mesh), model->getRootObject()};
    for (const auto& stored : unserved) {
        const std::string type =
            text(narrowTo<IDynamicPersistentObjectInterface>(stored)->typeName());
        const EOMException e = eomErrorOf([&] { core->factory->wrapStoredObject(stored); });
        EXPECT_EQ(e.errorCode, Core::CoreError::UnservedType);
        EXPECT_EQ(e.what(), Core::unservedTypeMessage(type));
    }
    EXPECT_EQ(core->cache->getLiveObjectCount(), 1);
    EXPECT_EQ(model->getRevision(), revision);
}

TEST_F(ProxyCache, AStoredObjectNoLongerInItsModelIsNotWrapped) {
    auto geometry = core->geometry->createGeometry("Gone", root);
    const auto stored = storedOf(geometry);
    geometry.reset();
    stored->deleteObject();
    EXPECT_EQ(eomErrorOf([&] { core->factory->wrapStoredObject(stored); }).errorCode,
              StoreAccess::NotInModel);
}

// A stored object that claims a core type but is not of its kind, as a foreign or damaged file
// may hold, is refused rather than wrapped.
TEST_F(ProxyCache, AStoredObjectOfTheWrongKindIsNotWrapped) {
    const StoreAccess::NewObject request{UnicodeString(Core::geometryTypeName), "Fake",
                                      CAE::StoredObjectKind::Dynamic, 0, UnicodeString()};
    const auto stored = StoreAccess::createObject(model->getRootObject(), request);
    const std::int64_t objects = liveCoreObjects();
    EXPECT_EQ(eomErrorOf([&] { core->factory->wrapStoredObject(stored); }).errorCode,
              Core::CoreError::WrongStoredKind);
    EXPECT_EQ(liveCoreObjects(), objects);
    EXPECT_EQ(core->cache->getLiveObjectCount(), 0);
}

} // namespace
} // namespace OLV::EOM::CoreTest
