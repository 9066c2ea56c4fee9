// What a model keeps through save and open in a new kernel: every attribute kind bit for bit,
// and the objects with their tree, flags, references, containers and meshes.
#include "store_TestSupport.h"

#include "olv/pfw/Guid.h"

#include <bit>
#include <limits>

namespace OLV::EOM::StoreTest {
namespace {

// Two tests write a model with one kernel, let that kernel go, and open the saved file with a
// second one, so whatever the second kernel shows has come through the file. The first test puts a
// table of edge-case values on a single object and compares them bit for bit, once in memory and
// once after opening. The second builds a small object graph, takes a snapshot of it just before
// saving and compares that with a snapshot of the opened model. It then checks by hand what the
// snapshot does not hold, such as container order, referrers and meshes. Objects are found again
// by GUID, because handles from the first kernel end with its block.
struct ValueCase {
    const char* label;
    AttributeValue value;
};

UnicodeString units(std::initializer_list<char16_t> codeUnits) {
    UnicodeString text;
    for (char16_t unit : codeUnits)
        text.append(unit);
    return text;
}

// Each label also becomes an attribute name on one shared object, so labels have to differ. The
// position in the list matters too, because caseName treats index 3 specially.
std::vector<ValueCase> valueCases() {
    // The NaNs are made from bit patterns because arithmetic gives no control over sign, quiet bit
    // or payload. Here the quiet bit is set and the low bits carry the payload 0x123, which has to
    // survive as well.
    const double quietNaN = std::bit_cast<double>(std::uint64_t{0x7ff8000000000123});
    // The quiet bit is clear and the payload is not zero; with a zero payload the same pattern
    // would be infinity. A conversion that quiets NaNs changes these bits and fails the
    // comparison.
    const double signalingNaN = std::bit_cast<double>(std::uint64_t{0x7ff0000000000001});
    const double negativeNaN = std::bit_cast<double>(std::uint64_t{0xfff8000000000000});
    // Bit pattern 1 is the smallest positive denormal, which turns into zero wherever denormals
    // are flushed.
    const double denormal = std::bit_cast<double>(std::uint64_t{1});
    const double inf = std::numeric_limits<double>::infinity();
    const UnicodeString loneLead = units({u'a', 0xd800});
    const UnicodeString loneTrail = units({0xdc00, u'b'});
    // A trail before a lead is two unpaired surrogates, not one character, so code that joins
    // neighbours without looking at their order shows up here.
    const UnicodeString reversedPair = units({0xdc00, 0xd800});
    // The length of 70000 units does not fit in 16 bits. Every third unit is a lead surrogate
    // (0xd800 to 0xdbff) and the others stay below 0xd000, so no lead ever finds its trail: i = 0,
    // 1, 2, 3 give 0xd800, 1, 2, 0xd803.
    UnicodeString longText;
    for (int i = 0; i < 70000; ++i)
        longText.append(static_cast<char16_t>(i % 3 == 0 ? 0xd800 + i % 1024 : i % 0xd000));
    // Every element is a signaling NaN with its own payload: adding at most 99999 never reaches
    // the quiet bit. A lost, swapped or quieted element therefore changes the bits at its index.
    std::vector<double> manyReals(100000);
    for (std::size_t i = 0; i < manyReals.size(); ++i)
        manyReals[i] = std::bit_cast<double>(std::uint64_t{0x7ff0000000000001} + i);

    // The explicit length 4 keeps the bytes after the NUL, and 0xff never occurs in valid UTF-8,
    // so these strings must be stored as plain bytes.
    OLVSequence<std::string> narrowTexts{"", std::string("a\0b\xff", 4)};
    OLVSequence<UnicodeString> wideTexts{UnicodeString(), loneLead, reversedPair};
    // The "no array" and "empty" cases differ only in whether the handle is null, which sameArray
    // checks. An empty array is asked for with a std::size_t zero, so the argument is taken as a
    // size.
    return {
        {"Int32 zero", std::int32_t{0}},
        {"Int32 min", std::numeric_limits<std::int32_t>::min()},
        {"Int32 max", std::numeric_limits<std::int32_t>::max()},
        {"Int64 min", std::numeric_limits<std::int64_t>::min()},
        {"Int64 max", std::numeric_limits<std::int64_t>::max()},
        {"UString empty", UnicodeString()},
        {"UString plain", u(u"Stra\u00dfe \U0001F600")},
        {"UString lone lead", loneLead},
        {"UString lone trail", loneTrail},
        {"UString reversed pair", reversedPair},
        {"UString with NUL", units({u'x', 0, u'y'})},
        {"UString long", longText},
        {"FloatValue NaN payload", FloatValue{7, quietNaN}},
        {"FloatValue -0.0", FloatValue{-1, -0.0}},
        {"FloatValue +inf", FloatValue{0, inf}},
        {"FloatValue -inf", FloatValue{std::numeric_limits<std::int32_t>::min(), -inf}},
        {"FloatValue denormal", FloatValue{3, denormal}},
        {"FloatValueArray empty", std::vector<FloatValue>{}},
        {"FloatValueArray values",
         std::vector<FloatValue>{{1, signalingNaN}, {2, -0.0}, {-3, negativeNaN}}},
        {"Int32Array no array", ArrayPtr1<std::int32_t>()},
        {"Int32Array empty", ArrayPtr1<std::int32_t>(std::size_t{0})},
        {"Int32Array values",
         ArrayPtr1<std::int32_t>{std::numeric_limits<std::int32_t>::min(), 0, -1}},
        {"UInt32Array no array", ArrayPtr1<std::uint32_t>()},
        {"UInt32Array empty", ArrayPtr1<std::uint32_t>(std::size_t{0})},
        {"UInt32Array values",
         ArrayPtr1<std::uint32_t>{0, std::numeric_limits<std::uint32_t>::max()}},
        {"Real64Array no array", ArrayPtr1<double>()},
        {"Real64Array empty", ArrayPtr1<double>(std::size_t{0})},
        {"Real64Array specials",
         ArrayPtr1<double>{quietNaN, signalingNaN, negativeNaN, -0.0, inf, -inf, denormal}},
        {"Real64Array long", ArrayPtr1<double>(manyReals.data(), manyReals.size())},
        {"Reference", ObjectReference{newGuid(), std::numeric_limits<std::uint64_t>::max()}},
        {"Reference empty", ObjectReference{GUIDDATA{}, 5}},
        {"Any empty", OLVAny_24_8()},
        {"Any bool", OLVAny_24_8(true)},
        {"Any Int32", OLVAny_24_8(std::int32_t{-5})},
        {"Any UInt32", OLVAny_24_8(std::numeric_limits<std::uint32_t>::max())},
        {"Any Int64", OLVAny_24_8(std::numeric_limits<std::int64_t>::min())},
        {"Any UInt64", OLVAny_24_8(std::numeric_limits<std::uint64_t>::max())},
        {"Any Real64 NaN", OLVAny_24_8(quietNaN)},
        {"Any String", OLVAny_24_8(std::string("\0\xff\x80 bytes", 9))},
        {"Any UString", OLVAny_24_8(loneTrail)},
        {"Any Int32Sequence empty", OLVAny_24_8(OLVSequence<std::int32_t>())},
        {"Any Int64Sequence",
         OLVAny_24_8(OLVSequence<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 1})},
        {"Any Real64Sequence", OLVAny_24_8(OLVSequence<double>{-0.0, negativeNaN})},
        {"Any StringSequence", OLVAny_24_8(narrowTexts)},
        {"Any UStringSequence", OLVAny_24_8(wideTexts)},
    };
}

// The attribute name of a case; one has an unpaired surrogate, which names must keep too.
UnicodeString caseName(const ValueCase& c, std::size_t i) {
    UnicodeString name = UnicodeString::fromUTF8(c.label);
    // Index 3 is the "Int64 min" case. Inserting a case before it moves the odd name to another
    // value, which does no harm as long as writing and reading both go through this function.
    if (i == 3)
        name.append(static_cast<char16_t>(0xdbff));
    return name;
}

TEST(StoreRoundTrip, EveryAttributeKindComesBackExactly) {
    // Declared first and so destroyed last: the folder is removed after the kernels that use files
    // in it are gone.
    TempDir dir;
    const std::string path = dir.file("values.olvm");
    // The list is built once and shared by both halves, so the value that newGuid gave the
    // "Reference" case is the one compared after opening.
    const std::vector<ValueCase> cases = valueCases();
    GUIDDATA guid;
    {
        // The block ends this kernel before the next one starts. The model and object handles are
        // declared after k, so they are released before it.
        KernelStore k;
        auto model = k.store.createModel(path);
        auto object = ModelStore::createStoredObject(model->getRootObject(), u(u"Test.Values"),
                                                     u(u"values"), StoredObjectKind::Dynamic);
        for (std::size_t i = 0; i < cases.size(); ++i)
            object->setAttributeValue(caseName(cases[i], i), cases[i].value);
        // Reading starts only after all values are written, so a write that disturbs an earlier
        // attribute is noticed. It also tells a failure to set a value from a failure to save it.
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_TRUE(sameValue(object->getAttributeValue(caseName(cases[i], i)), cases[i].value))
                << "in memory: " << cases[i].label;
        guid = object->guid();
        model->save();
    }
    KernelStore k;
    auto model = k.store.openModel(path);
    auto object = model->findObjectByGUID(guid);
    ASSERT_TRUE(object);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(sameValue(object->getAttributeValue(caseName(cases[i], i)), cases[i].value))
            << "after opening: " << cases[i].label;
    // The loop above would miss additional attributes; the count catches them.
    EXPECT_EQ(object->listAttributes().size(), cases.size());
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(object->getAttributeValue(u(u"never written"))));
}

// What one object shows through the store's interfaces, for comparing a model before and after.
struct Snapshot {
    GUIDDATA guid;
    UnicodeString typeName;
    UnicodeString name;
    // Plain values are copied out instead of keeping the object handle, so a snapshot can outlive
    // the kernel it was taken from.
    StoredObjectKind kind;
    GUIDDATA parent;
    GUIDDATA container;
    std::int32_t typeGroup;
    UnicodeString variant;
    AttributeFlagBits flags;
    std::uint64_t internalId;
    OLVSequence<AttributeEntry> attributes;
};

// An empty handle becomes the zero GUID, so having no parent or container compares like any other
// value.
GUIDDATA guidOf(const StoredObject& object) {
    return object ? object->guid() : GUIDDATA{};
}

// Keeps the order of getAllObjects, which expectSameObjects relies on when it pairs objects by
// index and the second test when it picks before[5].
std::vector<Snapshot> snapshot(const OLVSmartPointer<IEOMModelInterface>& model) {
    std::vector<Snapshot> all;
    for (const StoredObject& o : model->getAllObjects())
        all.push_back({o->guid(), o->typeName(), o->name(), o->storedKind(), guidOf(o->parent()),
                       guidOf(o->container()), StoreAccess::typeGroup(o), StoreAccess::variant(o),
                       o->attributeFlags(), StoreAccess::internalId(o), o->listAttributes()});
    return all;
}

void expectSameObjects(const std::vector<Snapshot>& before, const std::vector<Snapshot>& after) {
    // The indexing below needs equal sizes. A failed ASSERT leaves only this function, and the
    // calling test carries on.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Snapshot& b = before[i];
        const Snapshot& a = after[i];
        // Adds the object's GUID to every failure reported in this round of the loop, including
        // those for its attributes.
        SCOPED_TRACE("object " + guidToString(b.guid));
        EXPECT_EQ(a.guid, b.guid);
        EXPECT_EQ(a.typeName, b.typeName);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.parent, b.parent);
        EXPECT_EQ(a.container, b.container);
        EXPECT_EQ(a.typeGroup, b.typeGroup);
        EXPECT_EQ(a.variant, b.variant);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.internalId, b.internalId);
        ASSERT_EQ(a.attributes.size(), b.attributes.size());
        for (std::size_t j = 0; j < b.attributes.size(); ++j) {
            EXPECT_EQ(a.attributes[j].name, b.attributes[j].name);
            // Uses sameValue because == would call a NaN different from itself and -0.0 equal to
            // 0.0.
            EXPECT_TRUE(sameValue(a.attributes[j].value, b.attributes[j].value));
        }
    }
}

std::vector<GUIDDATA> guidsOf(const DynamicPersistentObjectSequence& objects) {
    std::vector<GUIDDATA> guids;
    for (const StoredObject& o : objects)
        guids.push_back(o->guid());
    return guids;
}

std::vector<GUIDDATA> guidsOf(const IMeshSequence& meshes) {
    std::vector<GUIDDATA> guids;
    // A mesh handle is narrowed to the persistent object interface to reach its GUID.
    for (const auto& mesh : meshes)
        guids.push_back(narrowTo<IDynamicPersistentObjectInterface>(mesh)->guid());
    return guids;
}

TEST(StoreRoundTrip, ObjectsTreeFlagsReferencesContainersAndMeshesSurvive) {
    TempDir dir;
    const std::string path = dir.file("tree.olvm");
    std::vector<Snapshot> before;
    std::uint64_t revision = 0;
    GUIDDATA a, b, box, loose, body, m1, m2, geometry;
    {
        KernelStore k;
        auto model = k.store.createModel(path);
        auto root = model->getRootObject();
        // Goes through StoreAccess::createObject so that a type group and a variant can be given,
        // which the createStoredObject calls below do not pass.
        auto make = [&](const StoredObject& parent, const char16_t* type, const UnicodeString& name,
                        StoredObjectKind kind, std::int32_t group, const UnicodeString& variant) {
            return StoreAccess::createObject(parent, {u(type), name, kind, group, variant});
        };
        // Creation order counts from here on: with the root at index 0, objectA is 1, folder 2,
        // objectB 3, unnamed1 4 and unnamed2 5. The container check reads before[5], so a new
        // object placed earlier has to move that index.
        auto objectA = make(root, u"Test.Part", u(u"A"), StoredObjectKind::Dynamic, 0, u(u"v1"));
        auto folder = make(root, u"Test.Folder", u(u"Box"), StoredObjectKind::GenericContainer, 3,
                           units({0xdc00}));
        auto objectB =
            make(folder, u"Test.Part", units({u'B', 0xd800}), StoredObjectKind::Dynamic, 0, {});
        // Two objects without a name sit under the same parent, so an empty name may repeat,
        // unlike "A", which is refused a second time at the end of the test.
        auto unnamed1 = make(root, u"Test.Part", {}, StoredObjectKind::Dynamic, 0, {});
        auto unnamed2 = make(root, u"Test.Part", {}, StoredObjectKind::Dynamic, 0, {});
        auto meshBody = ModelStore::createStoredObject(root, u(u"Test.Body"), u(u"Body"),
                                                       StoredObjectKind::MeshBody);
        auto mesh1 = ModelStore::createStoredObject(meshBody, u(u"Test.Mesh"), u(u"M1"),
                                                    StoredObjectKind::Mesh);
        auto mesh2 = ModelStore::createStoredObject(meshBody, u(u"Test.Mesh"), u(u"M2"),
                                                    StoredObjectKind::Mesh);
        auto vertex = ModelStore::createStoredObject(root, u(u"Test.Vertex"), u(u"G"),
                                                     StoredObjectKind::Geometry);

        // Takes both ends of the 8-bit range and the neighbours 7 and 8 on either side of a byte
        // border. After the clearing and setting below, flags 0, 8 and 255 remain.
        for (std::uint8_t flag : {0, 7, 255})
            objectA->setAttributeFlag(flag, true);
        objectA->setAttributeFlag(7, false);
        objectA->setAttributeFlag(8, true);
        objectA->setAttributeValue(u(u"ToB"), ObjectReference{objectB->guid(), 3});
        // The last argument false makes a reference without a backlink, the counterpart of ToB;
        // the referrersOf checks below tell the two apart.
        StoreAccess::setReference(objectA, u(u"Loose"), {unnamed1->guid(), 4}, false);
        // Moves unnamed1 from the root to objectA, so the file must hold the present parent and
        // not the one given at creation.
        unnamed1->setParent(objectA);

        auto contents = narrowTo<IGenericContainerInterface>(folder);
        // Membership is separate from the tree: objectA joins the folder while its parent stays
        // the root. Removing and adding it again puts it last, so the order goes from unnamed2, A,
        // B to unnamed2, B, A.
        for (const StoredObject& member : {unnamed2, objectA, objectB})
            ASSERT_TRUE(contents->addObject(member).succeeded());
        ASSERT_TRUE(contents->removeObject(objectA).succeeded());
        ASSERT_TRUE(contents->addObject(objectA).succeeded());

        // The target is deleted while a reference to it exists. The reference must then hold the
        // zero GUID and keep its number 9, and since snapshots compare attributes, this already
        // has to be so before saving.
        auto doomed = make(root, u"Test.Part", u(u"Doomed"), StoredObjectKind::Dynamic, 0, {});
        objectA->setAttributeValue(u(u"ToDoomed"), ObjectReference{doomed->guid(), 9});
        doomed->deleteObject();

        auto meshOne = narrowTo<IMeshInterface>(mesh1);
        auto meshTwo = narrowTo<IMeshInterface>(mesh2);
        ASSERT_TRUE(meshOne->setOwnerObject(meshBody).succeeded());
        ASSERT_TRUE(meshTwo->setOwnerObject(meshBody).succeeded());
        // The repeated and unsorted IDs show that node IDs are kept as a list, neither sorted nor
        // made unique. The second mesh gets an empty array, which must not come back as no array.
        ASSERT_TRUE(meshOne->setNodeIDs(ArrayPtr1<std::int64_t>{5, 3, 5}).succeeded());
        ASSERT_TRUE(meshTwo->setNodeIDs(ArrayPtr1<std::int64_t>(std::size_t{0})).succeeded());
        auto vertexGeometry = narrowTo<IGeometryInterface>(vertex);
        // The second mesh is added twice. The repeat succeeds but adds no entry, so the expected
        // list is m2, m1, in order of first adding.
        ASSERT_TRUE(vertexGeometry->addMesh(meshTwo).succeeded());
        ASSERT_TRUE(vertexGeometry->addMesh(meshOne).succeeded());
        ASSERT_TRUE(vertexGeometry->addMesh(meshTwo).succeeded());

        a = objectA->guid(), b = objectB->guid(), box = folder->guid(), loose = unnamed1->guid();
        body = meshBody->guid(), m1 = mesh1->guid(), m2 = mesh2->guid(), geometry = vertex->guid();
        // Snapshot and revision are both taken before save, so neither saving nor opening may
        // change what they recorded.
        before = snapshot(model);
        revision = model->getRevision();
        model->save();
    }

    KernelStore k;
    auto model = k.store.openModel(path);
    expectSameObjects(before, snapshot(model));
    EXPECT_EQ(model->getRevision(), revision);
    auto root = model->getRootObject();
    EXPECT_EQ(root->storedKind(), StoredObjectKind::ModelRoot);
    EXPECT_EQ(root->typeName(), u(u"Simulation.Model"));
    EXPECT_EQ(guidOf(model->getAllObjects()[0]), root->guid());

    auto objectA = model->findObjectByGUID(a);
    EXPECT_EQ(guidOf(objectA->parent()), root->guid());
    EXPECT_EQ(guidOf(model->findObjectByGUID(loose)->parent()), a);
    EXPECT_TRUE(objectA->checkAttributeFlag(255) && objectA->checkAttributeFlag(8) &&
                !objectA->checkAttributeFlag(7));

    DynamicPersistentObjectSequence members;
    // The empty first argument sets no condition, so all members come back in container order.
    ASSERT_TRUE(narrowTo<IGenericContainerInterface>(model->findObjectByGUID(box))
                    ->findObjects({}, members)
                    .succeeded());
    EXPECT_EQ(guidsOf(members), (std::vector<GUIDDATA>{before[5].guid, b, a})); // unnamed2, B, A

    // Passing true limits the result to references with a backlink, so ToB is found here while
    // Loose appears only in the call with false.
    const auto tracked = StoreAccess::referrersOf(model->findObjectByGUID(b), true);
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].object, objectA);
    EXPECT_EQ(tracked[0].attributeName, u(u"ToB"));
    EXPECT_EQ(tracked[0].reference, (ObjectReference{b, 3}));
    EXPECT_TRUE(StoreAccess::referrersOf(model->findObjectByGUID(loose), true).empty());
    const auto untracked = StoreAccess::referrersOf(model->findObjectByGUID(loose), false);
    ASSERT_EQ(untracked.size(), 1u);
    EXPECT_FALSE(untracked[0].backlink);
    EXPECT_EQ(std::get<ObjectReference>(objectA->getAttributeValue(u(u"ToDoomed"))),
              (ObjectReference{GUIDDATA{}, 9}));

    IMeshSequence meshes;
    ASSERT_TRUE(
        narrowTo<IMeshBodyInterface>(model->findObjectByGUID(body))->getMeshes(meshes).succeeded());
    EXPECT_EQ(guidsOf(meshes), (std::vector<GUIDDATA>{m1, m2}));
    // The same sequence is passed again and must then hold just the geometry's meshes, so
    // getMeshes has to replace the contents, not append to them.
    ASSERT_TRUE(narrowTo<IGeometryInterface>(model->findObjectByGUID(geometry))
                    ->getMeshes(meshes)
                    .succeeded());
    EXPECT_EQ(guidsOf(meshes), (std::vector<GUIDDATA>{m2, m1}));
    ArrayPtr1<std::int64_t> ids;
    ASSERT_TRUE(narrowTo<IMeshInterface>(model->findObjectByGUID(m1))->getNodeIDs(ids).succeeded());
    EXPECT_EQ(ids, (ArrayPtr1<std::int64_t>{5, 3, 5}));
    ASSERT_TRUE(narrowTo<IMeshInterface>(model->findObjectByGUID(m2))->getNodeIDs(ids).succeeded());
    // Size 0 alone would also fit a missing array, so the null check is what proves the empty
    // array was stored.
    EXPECT_FALSE(ids.isNull());
    EXPECT_EQ(ids.size(), 0u);
    OLVSmartPointer<IPersistentObjectInterface> owner;
    ASSERT_TRUE(
        narrowTo<IMeshInterface>(model->findObjectByGUID(m2))->getOwnerObject(owner).succeeded());
    EXPECT_EQ(narrowTo<IDynamicPersistentObjectInterface>(owner)->guid(), body);

    // Numbering goes on after the saved objects, and names stay taken.
    auto later = ModelStore::createStoredObject(root, u(u"Test.Part"), u(u"Later"),
                                                StoredObjectKind::Dynamic);
    // Doomed was created after the last saved object and then deleted, and its number must not be
    // given out again. If the last saved object has number 20, Doomed had at least 21 and the new
    // one needs at least 22.
    EXPECT_GT(StoreAccess::internalId(later), before.back().internalId + 1);
    expectEOMError(
        [&] {
            ModelStore::createStoredObject(root, u(u"Test.Part"), u(u"A"),
                                           StoredObjectKind::Dynamic);
        },
        {"\"A\""});
}

} // namespace
} // namespace OLV::EOM::StoreTest
