// The model store's rules in memory: names, handles, kinds, containers, deletion, values,
// wrappers, threads and the models of a kernel.
#include "store_TestSupport.h"

#include "olv/eom/ObjectInterfaces.h"
#include "olv/pfw/Guid.h"

#include <thread>
#include <tuple>

namespace OLV::EOM::StoreTest {
namespace {

class StoreModel : public ::testing::Test {
protected:
    StoredObject make(const StoredObject& parent, const char16_t* type, const char16_t* name,
                      StoredObjectKind kind = StoredObjectKind::Dynamic) {
        return ModelStore::createStoredObject(parent, u(type), u(name), kind);
    }

    // The members are built in this order because each needs the one before. They go in reverse
    // order, so the test's own handles are released before the kernel.
    KernelStore k;
    // An empty path makes a model in memory, which has no file and cannot be saved.
    OLVSmartPointer<IEOMModelInterface> model = k.store.createModel("");
    StoredObject root = model->getRootObject();
};

TEST_F(StoreModel, NamesAreUniquePerParentAndType) {
    auto a = make(root, u"T.Part", u"A");
    auto folder = make(root, u"T.Folder", u"F");
    make(root, u"T.Other", u"A");  // another type
    make(folder, u"T.Part", u"A"); // another parent
    make(root, u"T.Part", u"");
    make(root, u"T.Part", u""); // empty names never collide
    const auto revision = model->getRevision();

    expectEOMError([&] { make(root, u"T.Part", u"A"); }, {"\"T.Part\"", "\"A\""});
    auto b = make(root, u"T.Part", u"B");
    expectEOMError([&] { b->setName(u(u"A")); }, {"\"A\""});
    // Moving `a` into the folder collides with the "A" created there above; the message names the
    // new parent as well as the object.
    expectEOMError([&] { a->setParent(folder); }, {"\"A\"", "\"F\""});
    EXPECT_EQ(a->name(), u(u"A"));
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(model->getRevision(), revision + 1); // only the creation of B changed the model

    // Under the name C nothing in the folder collides, so the move refused above now succeeds, and
    // the lookup finds the object only under its new parent.
    a->setName(u(u"C"));
    a->setParent(folder);
    EXPECT_EQ(StoreAccess::findChild(folder, u(u"T.Part"), u(u"C")), a);
    EXPECT_FALSE(StoreAccess::findChild(root, u(u"T.Part"), u(u"C")));
    // `a` now lies below the folder, so this move would put the folder below itself.
    expectEOMError([&] { folder->setParent(a); }, {"itself"});
    expectEOMError([&] { root->deleteObject(); }, {"root"});
}

TEST_F(StoreModel, OneHandlePerObjectAnsweringTheInterfacesOfItsKind) {
    // Each flag says whether an object of that kind has to answer one optional interface.
    // IPersistentObjectInterface is expected of all the kinds listed and so has no column.
    struct KindCase {
        StoredObjectKind kind;
        bool container, geometry, mesh, body;
    };
    const KindCase cases[] = {
        {StoredObjectKind::Dynamic, false, false, false, false},
        {StoredObjectKind::GenericContainer, true, false, false, false},
        {StoredObjectKind::Geometry, false, true, false, false},
        {StoredObjectKind::Mesh, false, false, true, false},
        {StoredObjectKind::MeshBody, false, false, false, true},
    };
    auto answers = [](const StoredObject& o, const OLVUUID& id) {
        void* out = nullptr;
        return o->getInterface(id, &out) == OLV_INTERFACE_FOUND;
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The name is a letter offset by the kind's value, 0 giving "a" and 1 giving "b", so that
        // these objects, all of one type under one parent, do not collide.
        auto object = ModelStore::createStoredObject(
            root, u(u"T.Kind"), UnicodeString(static_cast<UChar32>('a' + static_cast<int>(c.kind))),
            c.kind);
        EXPECT_TRUE(answers(object, IPersistentObjectInterface::iid));
        EXPECT_EQ(answers(object, IGenericContainerInterface::iid), c.container);
        EXPECT_EQ(answers(object, IGeometryInterface::iid), c.geometry);
        EXPECT_EQ(answers(object, IMeshInterface::iid), c.mesh);
        EXPECT_EQ(answers(object, IMeshBodyInterface::iid), c.body);
        // The comparison is between handles: the lookup has to return the handle that creation
        // gave, not a second one for the same object.
        EXPECT_EQ(model->findObjectByGUID(object->guid()), object);
    }
    EXPECT_FALSE(answers(root, IGenericContainerInterface::iid));
    // A model resolves to its root object and a stored object to itself; an empty service gives an
    // empty handle instead of an exception.
    EXPECT_EQ(ModelStore::resolveStoredObject(asService(model)), root);
    EXPECT_EQ(ModelStore::resolveStoredObject(asService(root)), root);
    EXPECT_FALSE(ModelStore::resolveStoredObject(OLVIService()));
}

TEST_F(StoreModel, ObjectNameIsTheNameOrTheGuidText) {
    auto named = make(root, u"T.Part", u"Named");
    auto unnamed = make(root, u"T.Part", u"");
    EXPECT_EQ(nameOf(named), "Named");
    EXPECT_EQ(nameOf(unnamed), guidToString(unnamed->guid()));
    EXPECT_TRUE(guidFromString(nameOf(unnamed)) == unnamed->guid());
}

TEST(StoreGuid, TextFormRoundTripsAndBadTextsAreRefused) {
    for (int i = 0; i < 200; ++i) {
        const GUIDDATA guid = newGuid();
        // 32 hex digits, four hyphens and two braces make 38 characters, and the 39th holds the
        // terminating zero.
        char expected[39];
        std::snprintf(expected, sizeof expected,
                      "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", guid.data1, guid.data2,
                      guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                      guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
        ASSERT_EQ(guidToString(guid), expected);
        ASSERT_TRUE(guidFromString(expected) == guid);
    }
    // Digits are read in either case, but the text is written in lower case.
    const GUIDDATA known = *guidFromString("{0123abcd-4567-89ef-aBcD-0123456789AF}");
    EXPECT_EQ(guidToString(known), "{0123abcd-4567-89ef-abcd-0123456789af}");
    EXPECT_TRUE(guidFromString("0123abcd-4567-89ef-abcd-0123456789af") == known); // no braces
    // Apart from the first two, each text spoils a valid one in one place: a digit too few or too
    // many, a wrong separator, a character that is no hex digit at the end, at the start or in the
    // middle, or the wrong brackets.
    for (const char* bad : {"", "{}", "{0123abcd-4567-89ef-abcd-0123456789a}",
                            "{0123abcd-4567-89ef-abcd-0123456789afa}",
                            "{0123abcd-4567-89ef-abcd+0123456789af}",
                            "{0123abcd-4567-89ef-abcd-0123456789ag}",
                            "{g123abcd-4567-89ef-abcd-0123456789af}",
                            "{0123abcd-4567-89ef-ab d-0123456789af}",
                            "(0123abcd-4567-89ef-abcd-0123456789af)"})
        EXPECT_FALSE(guidFromString(bad)) << bad;
}

TEST_F(StoreModel, ContainerQueriesAndRemoval) {
    auto folder = make(root, u"T.Folder", u"F", StoredObjectKind::GenericContainer);
    auto contents = narrowTo<IGenericContainerInterface>(folder);
    auto p1 = make(root, u"T.Part", u"P1");
    auto q = make(root, u"T.Other", u"Q");
    auto p2 = make(root, u"T.Part", u"P2");
    p1->setAttributeValue(u(u"Size"), std::int32_t{4});
    p2->setAttributeValue(u(u"Size"), std::int32_t{5});
    q->setAttributeValue(u(u"Label"), u(u"x"));
    // The order of adding, P2, Q, P1, differs from the order of creation, so the results below
    // show that the container answers in the order its members were added.
    for (const StoredObject& o : {p2, q, p1})
        ASSERT_TRUE(contents->addObject(o).succeeded());
    EXPECT_EQ(p2->container(), folder);

    // The fields of a query are the type, the name, the attribute names and the attribute values,
    // and a field left empty does not restrict the result.
    auto find = [&](ContainerQuery query) {
        DynamicPersistentObjectSequence found;
        EXPECT_TRUE(contents->findObjects(query, found).succeeded());
        return std::vector<StoredObject>(found.begin(), found.end());
    };
    EXPECT_EQ(find({}), (std::vector<StoredObject>{p2, q, p1}));
    EXPECT_EQ(find({u(u"T.Part"), {}, {}, {}}), (std::vector<StoredObject>{p2, p1}));
    EXPECT_EQ(find({{}, u(u"Q"), {}, {}}), (std::vector<StoredObject>{q}));
    EXPECT_EQ(find({{}, {}, {u(u"Size")}, {}}), (std::vector<StoredObject>{p2, p1}));
    // The value 4 goes with the name Size. Both parts have that attribute, but P2 holds 5, so only
    // P1 matches.
    EXPECT_EQ(find({{}, {}, {u(u"Size")}, {OLVAny_24_8(std::int32_t{4})}}),
              (std::vector<StoredObject>{p1}));
    EXPECT_EQ(find({{}, {}, {u(u"Label")}, {OLVAny_24_8("x")}}), (std::vector<StoredObject>{q}));
    DynamicPersistentObjectSequence unused;
    // A value without an attribute name to go with it is refused through a failed result, not by
    // an exception.
    EXPECT_TRUE(contents->findObjects({{}, {}, {}, {OLVAny_24_8(1)}}, unused).failed());

    auto outsider = make(root, u"T.Part", u"Outsider");
    const OLVResult_24_8 refused = contents->removeObject(outsider);
    EXPECT_NE(refused.code(), 0);
    EXPECT_NE(refused.toString(0, 1).find("\"Outsider\""), std::string::npos)
        << refused.toString(0, 1);
    EXPECT_NE(refused.toString(0, 1).find("\"F\""), std::string::npos);
    EXPECT_TRUE(contents->removeObject(StoredObject()).failed());
    EXPECT_TRUE(contents->addObject(folder).failed());

    // Removal ends the membership only: the object lives on without a container, and the others
    // keep their order.
    ASSERT_TRUE(contents->removeObject(q).succeeded());
    EXPECT_TRUE(q->isAlive());
    EXPECT_FALSE(q->container());
    EXPECT_EQ(find({}), (std::vector<StoredObject>{p2, p1}));
}

TEST_F(StoreModel, DeletingRemovesTheSubtreeAndEmptiesReferencesToIt) {
    auto folder = make(root, u"T.Folder", u"F", StoredObjectKind::GenericContainer);
    auto parent = make(root, u"T.Part", u"Parent");
    auto child = make(parent, u"T.Part", u"Child");
    auto holder = make(root, u"T.Part", u"Holder");
    // References cross the edge of the subtree in both directions: Holder refers to Child and
    // Parent, which will be deleted, and Child refers back to Holder, which stays.
    holder->setAttributeValue(u(u"ToChild"), ObjectReference{child->guid(), 2});
    StoreAccess::setReference(holder, u(u"Quiet"), {parent->guid(), 1}, false);
    child->setAttributeValue(u(u"ToHolder"), ObjectReference{holder->guid(), 1});
    ASSERT_TRUE(narrowTo<IGenericContainerInterface>(folder)->addObject(child).succeeded());
    ASSERT_EQ(StoreAccess::referrersOf(child, true).size(), 1u);
    ASSERT_EQ(StoreAccess::referrersOf(holder, true).size(), 1u);

    const GUIDDATA childGuid = child->guid();
    parent->deleteObject();

    EXPECT_FALSE(parent->isAlive());
    EXPECT_FALSE(child->isAlive());
    // The GUID stays readable from the handle of a deleted object, while the calls at the end of
    // this test throw.
    EXPECT_EQ(child->guid(), childGuid);
    EXPECT_FALSE(model->findObjectByGUID(childGuid));
    // Only the GUID of the reference is emptied: the attribute remains and keeps its second
    // number, here 2.
    EXPECT_EQ(std::get<ObjectReference>(holder->getAttributeValue(u(u"ToChild"))),
              (ObjectReference{GUIDDATA{}, 2}));
    EXPECT_EQ(std::get<ObjectReference>(holder->getAttributeValue(u(u"Quiet"))),
              (ObjectReference{GUIDDATA{}, 1}));
    // Child's own reference goes with it, so Holder is left without a referrer.
    EXPECT_TRUE(StoreAccess::referrersOf(holder, false).empty());
    DynamicPersistentObjectSequence members;
    ASSERT_TRUE(narrowTo<IGenericContainerInterface>(folder)->findObjects({}, members).succeeded());
    EXPECT_TRUE(members.empty());
    // The root, the folder and Holder are left.
    EXPECT_EQ(model->getAllObjects().size(), 3u);

    expectEOMError([&] { child->getAttributeValue(u(u"ToHolder")); },
                   {"\"Child\"", "no longer in its model"});
    expectEOMError([&] { child->setName(u(u"X")); }, {"no longer in its model"});
    expectEOMError(
        [&] {
            StoreAccess::createObject(child,
                                      {u(u"T.Part"), u(u"Y"), StoredObjectKind::Dynamic, 0, {}});
        },
        {"no longer in its model"});
    UnicodeString name;
    expectEOMError([&] { child->getObjectName(name); }, {"no longer in its model"});
}

// A long walk of creations, deletions, renames and moves under two parents, checked at every
// step against a plain list of what should be where: the lookups by name and by GUID, the
// children in creation order, and, after a save, the same from the reopened file.
TEST_F(StoreModel, LookupsAndChildOrderHoldThroughALongWalkOfChanges) {
    TempDir dir;
    auto fileModel = k.store.createModel(dir.file("walk.olvm"));
    StoredObject parents[] = {fileModel->getRootObject(),
                              ModelStore::createStoredObject(fileModel->getRootObject(), u(u"T.Folder"),
                                                             u(u"Folder"), StoredObjectKind::Dynamic)};
    struct Expected {
        StoredObject object;
        int parent;
        std::string name; // empty: unnamed
    };
    // `live` holds one entry per existing part in the order of creation, because that is the order
    // in which children are compared.
    std::vector<Expected> live;
    std::vector<StoredObject> deleted;
    std::uint32_t state = 12345;
    // The numbers come from a linear congruential generator with a fixed start, so each run takes
    // the same walk. The lowest eight bits are dropped because they repeat with short periods.
    const auto next = [&](std::uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    };
    int counter = 0;
    // The ASSERT macros leave only this lambda, which is why its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test too.
    const auto check = [&](const OLVSmartPointer<IEOMModelInterface>& m, const StoredObject (&under)[2]) {
        for (int p = 0; p < 2; ++p) {
            std::vector<GUIDDATA> expectedOrder;
            for (const auto& e : live)
                if (e.parent == p)
                    expectedOrder.push_back(e.object->guid());
            // The folder has no entry in `live`. It is a child of the root created before the
            // parts, so it stands first.
            if (p == 0)
                expectedOrder.insert(expectedOrder.begin(), under[1]->guid()); // the folder
            std::vector<GUIDDATA> order;
            for (const auto& child : under[p]->children())
                order.push_back(child->guid());
            ASSERT_EQ(order, expectedOrder) << "children of parent " << p;
        }
        for (const auto& e : live) {
            const auto found = m->findObjectByGUID(e.object->guid());
            ASSERT_TRUE(found);
            if (!e.name.empty()) {
                ASSERT_EQ(StoreAccess::findChild(under[e.parent], u(u"T.Part"), UnicodeString::fromUTF8(e.name)),
                          found);
            }
        }
        for (const auto& gone : deleted)
            ASSERT_FALSE(m->findObjectByGUID(gone->guid()));
        // The two besides the live parts are the root and the folder.
        ASSERT_EQ(m->getAllObjects().size(), live.size() + 2);
    };

    for (int step = 0; step < 3000; ++step) {
        // With nothing alive only a creation is possible. Otherwise 0 to 4 create, 5 and 6 delete,
        // 7 and 8 rename, and 9 moves, so the model grows on average.
        const std::uint32_t action = live.empty() ? 0 : next(10);
        if (action < 5) {
            const int p = static_cast<int>(next(2));
            // About one part in four has no name. Creations and renames draw on one counter, so no
            // name comes twice, and a move to the other parent cannot fail on a collision.
            const std::string name = next(4) == 0 ? "" : "n" + std::to_string(counter++);
            live.push_back({ModelStore::createStoredObject(parents[p], u(u"T.Part"), UnicodeString::fromUTF8(name),
                                                           StoredObjectKind::Dynamic),
                            p, name});
        } else if (action < 7) {
            const std::size_t victim = next(static_cast<std::uint32_t>(live.size()));
            live[victim].object->deleteObject();
            // The handle is kept for its GUID, which every later check looks up and must not find.
            deleted.push_back(live[victim].object);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
        } else if (action < 9) {
            auto& e = live[next(static_cast<std::uint32_t>(live.size()))];
            e.name = "r" + std::to_string(counter++);
            e.object->setName(UnicodeString::fromUTF8(e.name));
        } else {
            auto& e = live[next(static_cast<std::uint32_t>(live.size()))];
            e.parent = 1 - e.parent;
            e.object->setParent(parents[e.parent]);
            // A moved object takes its place among the new parent's children by creation.
            std::stable_sort(live.begin(), live.end(), [](const Expected& a, const Expected& b) {
                return StoreAccess::internalId(a.object) < StoreAccess::internalId(b.object);
            });
        }
        // Steps 0, 100 and so on up to 2900 are checked, and the end state once more after the
        // loop.
        if (step % 100 == 0) {
            ASSERT_NO_FATAL_FAILURE(check(fileModel, parents));
        }
    }
    ASSERT_NO_FATAL_FAILURE(check(fileModel, parents));
    // Most of what is left goes too, one object at a time.
    for (std::size_t i = live.size(); i-- > 0;)
        if (i % 5 != 0) {
            // The loop runs backwards, so erasing entry i shifts only entries already handled. Of
            // twelve entries, 0, 5 and 10 would stay.
            live[i].object->deleteObject();
            deleted.push_back(live[i].object);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
    ASSERT_NO_FATAL_FAILURE(check(fileModel, parents));

    fileModel->save();
    const std::string path = dir.file("walk.olvm");
    std::vector<GUIDDATA> guids;
    for (const auto& e : live)
        guids.push_back(e.object->guid());
    // Without closing, openModel would return the model already in memory, and the check would say
    // nothing about the file.
    k.store.closeModel(fileModel);
    auto reopened = k.store.openModel(path);
    const StoredObject reopenedParents[] = {reopened->getRootObject(),
                                            StoreAccess::findChild(reopened->getRootObject(), u(u"T.Folder"), u(u"Folder"))};
    for (std::size_t i = 0; i < live.size(); ++i)
        live[i].object = reopened->findObjectByGUID(guids[i]);
    ASSERT_NO_FATAL_FAILURE(check(reopened, reopenedParents));
}

TEST_F(StoreModel, ValuesAreCopiedInAndOut) {
    auto object = make(root, u"T.Part", u"P");
    ArrayPtr1<double> mine{1.0, 2.0};
    object->setAttributeValue(u(u"Values"), mine);
    // Changing the caller's array after the call shows that the store took a copy; changing the
    // returned array below shows that it also gives a copy out.
    mine[0] = 99.0;
    auto stored = std::get<ArrayPtr1<double>>(object->getAttributeValue(u(u"Values")));
    EXPECT_EQ(stored[0], 1.0);
    stored[1] = 77.0;
    EXPECT_EQ(std::get<ArrayPtr1<double>>(object->getAttributeValue(u(u"Values")))[1], 2.0);

    // Setting the empty value removes the attribute.
    object->setAttributeValue(u(u"Values"), std::monostate{});
    EXPECT_TRUE(object->listAttributes().empty());
    expectEOMError([&] { object->setAttributeValue(u(u"Service"), OLVAny_24_8(asService(root))); },
                   {"\"Service\"", "service"});
    EXPECT_TRUE(object->listAttributes().empty());
}

// A stand-in for an object-model object: the store keeps only its weak reference.
class Wrapper final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                            IEOMDynamicObjectInterface> {
public:
    Wrapper() : OLVServiceJoin(nullptr, false) {}
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (id == IEOMObjectInterface::iid || id == IEOMDynamicObjectInterface::iid) {
            *out = static_cast<IEOMDynamicObjectInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "Test:Wrapper"; }

// The included list expands EOM_OP for each of its operations, so the macros must be defined
// first. Each expansion is an override that throws, which would expose a store that called into
// the wrapper; forward_as_tuple merely uses the parameters, so that they do not count as unused.
#define EOM_STRING_PARAM std::string
#define EOM_OP(position, kind, result, name, params, args)                                         \
    result name params override {                                                                  \
        std::ignore = std::forward_as_tuple args;                                                  \
        throw std::logic_error(#name " is not used by the store");                                 \
    }
#include "olv/eom/CommonOperations.def"
#undef EOM_OP
#undef EOM_STRING_PARAM
};

TEST_F(StoreModel, LiveWrapperIsHeldWeakly) {
    auto object = make(root, u"T.Part", u"P");
    EXPECT_FALSE(object->liveWrapper());
    {
        // The test's only strong reference is this local one. If the store held one itself, the
        // wrapper would outlive the block and the last expectation would fail.
        OLVSmartPointer<IEOMObjectInterface> wrapper(new Wrapper());
        object->setLiveWrapper(wrapper);
        EXPECT_EQ(object->liveWrapper(), wrapper);
        EXPECT_EQ(model->findObjectByGUID(object->guid())->liveWrapper(), wrapper);
    }
    EXPECT_FALSE(object->liveWrapper());
}

TEST_F(StoreModel, ThreadsShareOneModel) {
    constexpr int threads = 4;
    constexpr int perThread = 300;
    auto folder = make(root, u"T.Folder", u"F", StoredObjectKind::GenericContainer);
    auto contents = narrowTo<IGenericContainerInterface>(folder);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Thread t numbers its parts from t * 300 on: thread 0 takes 0 to 299 and thread 3
                // takes 900 to 1199, so no two threads collide on a name.
                auto o = ModelStore::createStoredObject(
                    root, u(u"T.Part"), UnicodeString::fromUTF8(std::to_string(t * perThread + i)),
                    StoredObjectKind::Dynamic);
                o->setAttributeValue(u(u"N"), std::int32_t{i});
                contents->addObject(o);
                StoreAccess::setReference(o, u(u"Folder"), {folder->guid(), 0}, true);
            }
        });
    for (auto& w : workers)
        w.join();
    // 4 * 300 parts and the folder make 1201 children. An update lost between racing threads would
    // leave one of these three counts too small.
    EXPECT_EQ(root->children().size(), std::size_t{threads * perThread + 1});
    DynamicPersistentObjectSequence members;
    ASSERT_TRUE(contents->findObjects({}, members).succeeded());
    EXPECT_EQ(members.size(), std::size_t{threads * perThread});
    EXPECT_EQ(StoreAccess::referrersOf(folder, true).size(), std::size_t{threads * perThread});
}

TEST(StoreKernel, ModelsBelongToTheirKernel) {
    TempDir dir;
    const std::string path = dir.file("a.olvm");
    // The handles are declared outside the block so that they outlive the kernel and can be asked
    // afterwards.
    StoredObject kept;
    OLVSmartPointer<IEOMModelInterface> model;
    {
        KernelStore k;
        model = k.store.createModel(path);
        EXPECT_FALSE(model->isInMemory());
        expectEOMError([&] { k.store.createModel(path); }, {path, "already exists"});
        // The path is spelled differently but names the same file, so the open model itself is
        // returned instead of a second one.
        EXPECT_EQ(k.store.openModel(dir.path().string() + "/./a.olvm"), model);
        auto memory = k.store.createModel("");
        EXPECT_TRUE(memory->isInMemory());
        expectEOMError([&] { memory->save(); }, {"in-memory"});
        EXPECT_EQ(k.store.openModels(),
                  (std::vector<OLVSmartPointer<IEOMModelInterface>>{model, memory}));
        k.store.closeModel(memory);
        EXPECT_FALSE(memory->isOpen());
        EXPECT_EQ(k.store.openModels().size(), 1u);
        kept = ModelStore::createStoredObject(model->getRootObject(), u(u"T.Part"), u(u"P"),
                                              StoredObjectKind::Dynamic);
        // Shutting the kernel down closes its models without saving them, so the part created just
        // before does not reach the file.
        k.kernel.shutdown();
    }
    EXPECT_FALSE(model->isOpen());
    EXPECT_FALSE(kept->isAlive());
    expectEOMError([&] { kept->name(); }, {"no longer in its model"});
    expectEOMError([&] { model->getRootObject(); }, {"closed"});

    // The file still has the state it was created with: the object was never saved.
    KernelStore k;
    auto reopened = k.store.openModel(path);
    EXPECT_NE(reopened, model);
    EXPECT_EQ(reopened->getAllObjects().size(), 1u);
}

} // namespace
} // namespace OLV::EOM::StoreTest
