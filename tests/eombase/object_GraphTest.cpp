// The dependency graph and generate, revisions and states, DOT export, change entries, clone,
// timestamps, repair, upgrade, remote data and printing.
#include "object_TestSupport.h"

#include "olv/pfw/Guid.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace OLV::EOM::ObjectTest {
namespace {

using GraphTest = ObjectModelTest;

// Copies into a vector so that EXPECT_EQ compares element by element. The order therefore counts:
// the tests below also fix the order in which edges are listed.
std::vector<GUIDDATA> guids(const GUIDSequence& sequence) {
    return {sequence.begin(), sequence.end()};
}

// A -> B -> C, A -> D with D deferred.
struct SmallGraph {
    // One pointer per node, so the wrappers stay alive as long as the struct does. A test that
    // reopens the model has to let the struct go out of scope first.
    DynamicPtr a, b, c, d;
};

// Creation goes through the callback, which leaves the fixture argument unused. The order of the
// calls matters to the tests: B is linked to A before D, and A's downstream list is expected as B,
// D.
SmallGraph makeGraph(ObjectModelTest& t, const std::function<DynamicPtr(const char16_t*)>& create) {
    (void)t;
    SmallGraph g{create(u"A"), create(u"B"), create(u"C"), create(u"D")};
    g.a->addDownstreamNode(g.b);
    g.b->addDownstreamNode(g.c);
    g.a->addDownstreamNode(g.d);
    // D is deferred before the first run, yet generateAll brings it up to date as well. A test
    // therefore starts with four up-to-date nodes, and D differs from the others only after a
    // later change.
    g.d->setDeferredUpdate();
    g.a->generateAll();
    return g;
}

// An edge is stored as a GUID at both of its ends, so the checks read A's downstream list and the
// upstream lists of C and D. Editing one end has to keep the other in step.
TEST_P(GraphTest, EdgesAreKeptOnBothEnds) {
    SmallGraph g = makeGraph(*this, [&](const char16_t* n) { return create(n); });
    EXPECT_EQ(guids(g.a->getDownstreamGUIDs()),
              (std::vector<GUIDDATA>{g.b->getGUID(), g.d->getGUID()}));
    EXPECT_EQ(guids(g.c->getUpstreamGUIDs()), (std::vector<GUIDDATA>{g.b->getGUID()}));
    // The edge is removed from A's side, and D's upstream list must lose its entry without a call
    // on D.
    g.a->removeDownstreamNode(g.d);
    EXPECT_EQ(guids(g.a->getDownstreamGUIDs()), (std::vector<GUIDDATA>{g.b->getGUID()}));
    EXPECT_TRUE(g.d->getUpstreamGUIDs().empty());
    // Linking by GUID has the same effect as linking by object. D is added twice here, so the size
    // must be 2 (B and D) and not 3.
    g.a->addDownstreamGUIDs(GUIDSequence{g.d->getGUID()});
    g.a->addDownstreamGUID(g.d->getGUID()); // once only
    EXPECT_EQ(g.a->getDownstreamGUIDs().size(), 2u);
    // The GUIDs are passed as D, B while A lists them as B, D, so removal must not depend on the
    // order.
    g.a->removeDownstreamGUIDs(GUIDSequence{g.d->getGUID(), g.b->getGUID()});
    EXPECT_TRUE(g.a->getDownstreamGUIDs().empty());
    // An edge from an object to itself is refused as soon as it is added. Longer cycles are
    // accepted at this point and refused by the generate calls, as the cycle test below shows.
    EXPECT_TRUE(
        mentions(expectEOMError([&] { g.a->addDownstreamNode(g.a); }), {"\"A\"", "itself"}));
}

// Covers the normal round: a changed attribute marks what depends on it, and generate clears the
// marks from the changed object downwards. The deferred node needs a separate request.
TEST_P(GraphTest, AChangeMakesDownstreamStaleAndGenerateBringsItBackInOrder) {
    SmallGraph g = makeGraph(*this, [&](const char16_t* n) { return create(n); });
    for (const auto& o : {g.a, g.b, g.c, g.d})
        EXPECT_EQ(o->getState(), EOMObjectState::UpToDate);

    // The change passes through the whole chain: C becomes stale although its direct upstream B
    // was not edited. A itself stays up to date, because staleness describes what lies downstream
    // of a change.
    impl(g.a).setInt32Attribute(u"Input", 3);
    EXPECT_EQ(g.a->getState(), EOMObjectState::UpToDate);
    for (const auto& o : {g.b, g.c, g.d})
        EXPECT_EQ(o->getState(), EOMObjectState::Stale) << text(o->getName());

    // The call list is reached through the class and shared by its objects, so entries from before
    // this point would spoil the exact comparison below.
    TestObject::setupCalls().clear();
    // A is set up too although it was up to date, so the list starts with the object that generate
    // was called on, followed by B and C in dependency order.
    g.a->generate();
    EXPECT_EQ(TestObject::setupCalls(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g.c->getState(), EOMObjectState::UpToDate);
    EXPECT_EQ(g.d->getState(), EOMObjectState::Stale); // deferred: waits for its own turn
    // The first number counts objects that became up to date: B and C went from stale to up to
    // date, which gives 2. A was up to date already and D was left alone, so neither is counted.
    EXPECT_EQ(g.a->getObjectStateChangesInGenerate(), (EOMObjectStateChanges{2, 0, 0}));
    EXPECT_FALSE(g.a->isInGenerate());

    // This call treats deferred nodes as immediate ones, which is what finally updates D.
    g.a->generateAsImmediate(true);
    EXPECT_EQ(g.d->getState(), EOMObjectState::UpToDate);
    // D's last update may not lie beyond its current revision, and the current revision of an
    // object is that of its model. Zero would mean that the run had recorded no update.
    EXPECT_GT(g.d->getLastUpdateRevision(), 0u);
    EXPECT_LE(g.d->getLastUpdateRevision(), g.d->getCurrentRevision());
    EXPECT_EQ(g.d->getCurrentRevision(), model->getRevision());
}

// D can be reached through B and through C, yet it may run once only, and after both of them.
TEST_P(GraphTest, ADiamondIsGeneratedUpstreamFirst) {
    // The objects are created in the reverse of the expected order, so a run that simply followed
    // creation order would put D first and fail.
    DynamicPtr d = create(u"D"), c = create(u"C"), b = create(u"B"), a = create(u"A");
    a->addDownstreamNodes(IEOMObjectSequence{b, c});
    b->addDownstreamNode(d);
    c->addDownstreamNode(d);
    TestObject::setupCalls().clear();
    a->generate();
    const std::vector<std::string>& order = TestObject::setupCalls();
    // Four entries prove that D was not run once per path. The check is an ASSERT because front()
    // and back() on an empty vector are undefined.
    ASSERT_EQ(order.size(), 4u);
    // B and C do not depend on each other, so their relative order is left open and only the two
    // ends are compared.
    EXPECT_EQ(order.front(), "A");
    EXPECT_EQ(order.back(), "D");
}

// Closing the loop with C -> A succeeds; it is the three ways of generating that must fail. The
// failure has to come before any work, so that neither states nor the generate marker are left
// half changed.
TEST_P(GraphTest, ACycleIsRefusedWithoutChangingAnything) {
    DynamicPtr a = create(u"A"), b = create(u"B"), c = create(u"C");
    a->addDownstreamNode(b);
    b->addDownstreamNode(c);
    c->addDownstreamNode(a);
    // Read after the edges are in place, so that an effect of linking on the state is not mistaken
    // for an effect of the refused runs.
    const EOMObjectState before = b->getState();
    TestObject::setupCalls().clear();
    // Each entry point starts at a different node of the loop. The error must name all three
    // objects whichever one the search began with.
    for (const auto& run :
         std::vector<std::function<void()>>{[&] { a->generate(); }, [&] { b->generateAll(); },
                                            [&] { c->generateAsImmediate(true); }}) {
        EOMException e = expectEOMError(run);
        EXPECT_TRUE(mentions(e, {"cycle", "\"A\"", "\"B\"", "\"C\""}));
    }
    // An empty list shows that the cycle is found before the first object is set up, not when the
    // walk comes round to an object it has already run.
    EXPECT_TRUE(TestObject::setupCalls().empty());
    EXPECT_EQ(b->getState(), before);
    EXPECT_FALSE(a->isInGenerate());
    // The other operations on the graph still end.
    EXPECT_FALSE(a->exportToDOT(u"").isEmpty());
    // The returned number is not compared. What counts here is that the walk over the graph ends,
    // and that the attribute change below, which marks downstream objects stale, ends as well on a
    // loop.
    a->getLowestRevisionNumberInGraph();
    impl(a).setInt32Attribute(u"x", 1);
}

// Follows a broken state down one edge and back: it first makes the dependent stale, becomes
// broken there when the dependent is generated, and goes away once generateAll runs both.
TEST_P(GraphTest, BrokenObjectsBreakTheirDependentsUntilRegenerated) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    a->addDownstreamNode(b);
    a->generateAll();
    // Breaking A does not break B at once. B only becomes stale, and takes over the broken state
    // when it is generated itself.
    a->setBrokenState();
    EXPECT_EQ(a->getState(), EOMObjectState::Broken);
    EXPECT_EQ(b->getState(), EOMObjectState::Stale);
    // generate on B does not repair its upstream object. It finds A broken and ends with B broken
    // too.
    b->generate();
    EXPECT_EQ(b->getState(), EOMObjectState::Broken);
    // The third number counts objects that became broken, here B alone.
    EXPECT_EQ(b->getObjectStateChangesInGenerate(), (EOMObjectStateChanges{0, 0, 1}));
    // Called on the downstream end, generateAll still reaches A and regenerates it first, so both
    // end up to date. This is the difference from the generate call above.
    b->generateAll();
    EXPECT_EQ(a->getState(), EOMObjectState::UpToDate);
    EXPECT_EQ(b->getState(), EOMObjectState::UpToDate);

    // Setting a state by hand on B must not travel upstream, which is why A is checked again at
    // the end.
    b->setStaleState();
    EXPECT_EQ(b->getState(), EOMObjectState::Stale);
    b->internal_setState(EOMObjectState::Broken);
    EXPECT_EQ(b->getState(), EOMObjectState::Broken);
    EXPECT_EQ(a->getState(), EOMObjectState::UpToDate);
}

// The setup call is one step of generating an object, and it can be switched off per object
// without keeping that object from becoming up to date.
TEST_P(GraphTest, SetupCallsRunInsideTheGenerateAndCanBeTurnedOff) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    a->addDownstreamNode(b);
    // From here on B is generated without its setup call: the list holds A alone, while B still
    // changes to up to date.
    b->objectOperationSetupCalls(false);
    TestObject::setupCalls().clear();
    a->generate();
    EXPECT_EQ(TestObject::setupCalls(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(b->getState(), EOMObjectState::UpToDate);
    b->objectOperationSetupCalls(true);
    // B is up to date from the run before, so it is made stale again to give the next generate
    // something to do.
    b->setStaleState();
    b->generate();
    // The list was not cleared and still begins with the A of the first run, so the check looks at
    // its last entry.
    EXPECT_EQ(TestObject::setupCalls().back(), "B");
}

// Without force the deletion is refused as long as something depends on the object. With force it
// goes through, and the dependent is left broken and without the edge.
TEST_P(GraphTest, DeletingAnObjectOthersDependOnNeedsForce) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    a->addDownstreamNode(b);
    a->generateAll();
    // deleteAnyObject takes the pointer by reference and empties it on success. The test hands
    // over a second pointer so that this can be observed; a is not used after the deletion.
    ObjectPtr doomed = a;
    // The call is made on B, which is at the same time the dependent, so the message must name
    // both the object to delete and the one that needs it. The refusal must leave the passed
    // pointer set.
    EOMException e = expectEOMError([&] { b->deleteAnyObject(doomed, false); });
    EXPECT_TRUE(mentions(e, {"\"A\"", "\"B\""}));
    EXPECT_FALSE(doomed.isNull());
    b->deleteAnyObject(doomed, true);
    EXPECT_TRUE(doomed.isNull());
    // B lost an input it was built from, hence broken and not merely stale. Its upstream list must
    // not keep the GUID of the deleted object.
    EXPECT_EQ(b->getState(), EOMObjectState::Broken);
    EXPECT_TRUE(b->getUpstreamGUIDs().empty());
}

// Edges, states, update modes and revisions belong to the saved data, so all of them are read
// again from wrappers opened after the reload.
TEST_P(GraphTest, TheGraphRevisionsAndStatesSurviveSaveAndReopen) {
    // The values to compare with are copied out here, because the wrappers are released with the
    // inner block, before reopen().
    GUIDDATA bGuid;
    std::uint64_t revision = 0;
    {
        SmallGraph g = makeGraph(*this, [&](const char16_t* n) { return create(n); });
        // This edit makes B stale, so the state that must survive is different from the one a
        // finished run leaves.
        impl(g.a).setInt32Attribute(u"Input", 1);
        // A value chosen by the test, so that it can be recognised again after reopening.
        g.c->setLastUpdateRevision(77);
        bGuid = g.b->getGUID();
        revision = g.a->getLastUpdateRevision();
    }
    reopen();
    DynamicPtr a = open(u"A"), b = open(u"B"), c = open(u"C"), d = open(u"D");
    EXPECT_EQ(guids(a->getDownstreamGUIDs()), (std::vector<GUIDDATA>{bGuid, d->getGUID()}));
    EXPECT_EQ(guids(c->getUpstreamGUIDs()), (std::vector<GUIDDATA>{bGuid}));
    EXPECT_EQ(b->getState(), EOMObjectState::Stale);
    EXPECT_EQ(d->getUpdateMode(), EOMObjectUpdateMode::Deferred);
    EXPECT_EQ(a->getUpdateMode(), EOMObjectUpdateMode::Immediate);
    EXPECT_EQ(c->getLastUpdateRevision(), 77u);
    EXPECT_EQ(a->getLastUpdateRevision(), revision);
    // With a revision of 20, for example, the expected result is 20, and with 90 it is 77. The
    // template argument is needed because the two values have different types, which std::min
    // cannot deduce.
    EXPECT_EQ(a->getLowestRevisionNumberInGraph(), std::min<std::uint64_t>(revision, 77));
    // The reopened graph must still work: generateAll follows the loaded edges and reaches the
    // deferred D as well.
    a->generateAll();
    EXPECT_EQ(d->getState(), EOMObjectState::UpToDate);
}

// Checks the text that is returned, the file that is written and, where Graphviz is installed,
// that its parser accepts the result.
TEST_P(GraphTest, DotExportQuotesAndEscapesNamesAndParsesWithGraphviz) {
    DynamicPtr a = create(u"Say \"hi\"");
    // The name holds one real backslash and one real line break. In the label the backslash must
    // be doubled and the line break must become a backslash followed by n, or the quoted string
    // would read differently in DOT.
    DynamicPtr b = create(u"back\\slash\nnew line");
    DynamicPtr lone = create(u"Alone");
    a->addDownstreamNode(b);
    // No object has this GUID, but an edge to it is accepted. The export then has no name to show,
    // so the GUID itself must appear in the text.
    const GUIDDATA missing = newGuid();
    b->addDownstreamGUID(missing);
    const std::string file = folder.file("graph.dot");
    const std::string dotText = text(a->exportToDOT(UnicodeString::fromUTF8(file)));
    EXPECT_NE(dotText.find("label=\"Say \\\"hi\\\"\""), std::string::npos) << dotText;
    EXPECT_NE(dotText.find("label=\"back\\\\slash\\nnew line\""), std::string::npos) << dotText;
    EXPECT_NE(dotText.find(guidToString(missing)), std::string::npos);
    EXPECT_EQ(dotText.find("Alone"), std::string::npos); // not connected
    // Opened in binary mode so that the bytes are compared as written, without any translation of
    // line ends.
    std::ifstream written(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), dotText);

    // The shell test succeeds only if dot is on the path. Elsewhere the parser check is skipped
    // and the text checks above have to do.
    if (std::system("command -v dot >/dev/null 2>&1") == 0) {
        // The canon format makes dot read the graph and print it back, which is enough to show a
        // syntax error. Its output and messages go to a file in the test folder, away from the
        // test log.
        const std::string command =
            "dot -Tcanon " + file + " > " + folder.file("out.txt") + " 2>&1";
        // std::system returns a wait status on POSIX systems, not the exit code, so the code has
        // to be extracted before it is compared with 0.
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    }
    // A path that cannot be written must raise an error that names it; returning the text as if
    // the file existed would hide the failure.
    EOMException e = expectEOMError([&] { a->exportToDOT(u"/no/such/folder/graph.dot"); });
    EXPECT_TRUE(mentions(e, {"/no/such/folder/graph.dot"}));
}

// A change entry of the caller's own.
class Change final : public OLVServiceJoin<OLVServiceAccess_24_8, OLVServiceAccess_24_8,
                                           IEOMChangeEntryInterface> {
public:
    Change(std::uint64_t revision, GUIDDATA object, UnicodeString description)
        : OLVServiceJoin(nullptr, false), revision_(revision), object_(object),
          description_(std::move(description)) {}
    // Answers for its own interface and passes other ids, and a null out, to the base class. The
    // cast comes before the pointer is stored as void*, because with several base classes the
    // interface part may have a different address from the object.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (out && id == IEOMChangeEntryInterface::iid) {
            *out = static_cast<IEOMChangeEntryInterface*>(this);
            return OLV_INTERFACE_FOUND;
        }
        return OLVServiceAccess_24_8::getInterface(id, out);
    }
    std::string getServiceName() override { return "Test:Change"; }
    std::uint64_t getRevision() override { return revision_; }
    GUIDDATA getObjectGUID() override { return object_; }
    UnicodeString getDescription() override { return description_; }

private:
    std::uint64_t revision_;
    GUIDDATA object_;
    UnicodeString description_;
};

// Reduces entries to their revisions in list order, so that one comparison covers which entries
// were found and how they are sorted.
std::vector<std::uint64_t> revisionsOf(const IEOMChangeEntrySequence& changes) {
    std::vector<std::uint64_t> result;
    for (const auto& c : changes)
        result.push_back(c->getRevision());
    return result;
}

// Entries are given as the test's own Change objects, but after reopening they come from the saved
// model. Revision, object GUID and description therefore have to be stored with the object.
TEST_P(GraphTest, ChangesAreListedAndClearedBetweenRevisions) {
    {
        DynamicPtr a = create(u"A");
        for (std::uint64_t r : {3u, 7u, 12u})
            a->addChange(OLVSmartPointer<IEOMChangeEntryInterface>(new Change(
                r, a->getGUID(), u"change " + UnicodeString::fromUTF8(std::to_string(r)))));
        // A null entry is refused when it is added, not later when the list is read.
        EXPECT_ANY_THROW(a->addChange({}));
    }
    reopen();
    DynamicPtr a = open(u"A");
    // Both ends of the range belong to it: 5 to 12 leaves out revision 3 and returns 7 and also
    // 12.
    IEOMChangeEntrySequence between = a->getChanges(5, 12);
    EXPECT_EQ(revisionsOf(between), (std::vector<std::uint64_t>{7, 12}));
    EXPECT_EQ(between[0]->getObjectGUID(), a->getGUID());
    EXPECT_EQ(between[0]->getDescription(), u"change 7");
    EXPECT_TRUE(a->getChanges(13, 100).empty());
    // Clearing uses the same inclusive range, so 0 to 7 removes 3 and 7. The next line asks for
    // the largest possible range to show that 12 is what remains.
    a->clearChanges(0, 7);
    EXPECT_EQ(revisionsOf(a->getChanges(0, UINT64_MAX)), (std::vector<std::uint64_t>{12}));
}

// The original gets values of several kinds, flags, a tag, a colour and an edge. The copy must
// repeat all of them except the edge, and must have its own GUID, name and values.
TEST_P(GraphTest, ACloneCarriesEveryAttributeAndFlagUnderANewGuid) {
    DynamicPtr top = create(u"Top");
    DynamicPtr original = createUnder(top, u"Original");
    DynamicPtr target = create(u"Target");
    DynamicPtr downstream = create(u"Downstream");
    TestObject& o = impl(original);
    o.setInt32Attribute(u"I", -4);
    o.setUStringAttribute(u"S", u"text");
    o.setReal64DynamicArrayAttribute(u"R", ArrayPtr1<double>{1.5});
    // The fixed array is passed as a pointer with its element count, and the same count, 2, is
    // needed to read it back.
    const FloatValue fixed[2] = {{1, 2.0}, {3, 4.0}};
    o.setFloatValueFixedArrayAttribute(u"F", fixed, 2);
    o.setEOMInfAttribute(u"Ref", target, true, 1);
    o.setAttributeSetFlag(0);
    // Flag 200 does not fit into a 64-bit word, so the comparison of flags further down also
    // covers a flag set longer than one word.
    o.setAttributeSetFlag(200);
    original->setTag(u"colour", OLVAny_24_8(u"red"));
    original->setDisplayColor(0xABCDEF);
    original->addDownstreamNode(downstream);

    // With a null parent the copy goes under the parent of the original. The name is taken there,
    // so the first free counter is added: Original (1).
    ObjectPtr copy = original->clone({});
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy->getGUID(), original->getGUID());
    EXPECT_EQ(copy->getName(), u"Original (1)");
    EXPECT_EQ(copy->getParent(), ObjectPtr(top));
    EXPECT_EQ(copy->getManager(), manager(itemType));
    TestObject& c = impl(copy);
    EXPECT_EQ(c.getInt32Attribute(u"I"), -4);
    EXPECT_EQ(c.getUStringAttribute(u"S"), u"text");
    EXPECT_EQ(c.getReal64DynamicArrayAttribute(u"R")[0], 1.5);
    EXPECT_EQ(c.getFloatValueFixedArrayAttribute(u"F", 2),
              o.getFloatValueFixedArrayAttribute(u"F", 2));
    EXPECT_EQ(c.getEOMInfAttribute(u"Ref"), ObjectPtr(target));
    EXPECT_EQ(storedOf(copy)->attributeFlags(), storedOf(original)->attributeFlags());
    EXPECT_EQ(copy->getTag(u"colour"), OLVAny_24_8(u"red"));
    EXPECT_EQ(copy->getDisplayAttributes(0).color, 0xABCDEFu);
    EXPECT_TRUE(copy->getDownstreamGUIDs().empty()); // the graph stays with the original
    // One reference comes from the original and one from the copy, so copying the attribute must
    // also make the copy known to its target.
    EXPECT_EQ(target->getReferencesToMe(u"").size(), 2u);
    // The copy's values are its own.
    c.setInt32Attribute(u"I", 9);
    EXPECT_EQ(o.getInt32Attribute(u"I"), -4);

    // Original and Original (1) are both taken under Top by now, so this copy becomes Original
    // (2).
    ObjectPtr second = original->cloneInSameModel();
    EXPECT_EQ(second->getName(), u"Original (2)");
    // Names have to be unique only below one parent. Target has no child called Original, so no
    // counter is added.
    ObjectPtr elsewhere = original->clone(target);
    EXPECT_EQ(elsewhere->getName(), u"Original");
    EXPECT_EQ(elsewhere->getParent(), ObjectPtr(target));

    DynamicPtr box = create(u"Box", boxType);
    // The kind of stored object is copied with the rest. A box copied as a plain dynamic object
    // would no longer be a generic container.
    ObjectPtr boxCopy = box->cloneInSameModel();
    EXPECT_EQ(storedOf(boxCopy)->storedKind(), StoredObjectKind::GenericContainer);
    EXPECT_TRUE(boxCopy->isCoreObject());
}

// A reference cannot cross into another model. The clone therefore keeps its plain values and
// drops the reference, although the original still has it.
TEST_P(GraphTest, ACloneInAnotherModelKeepsNoReferenceToThisOne) {
    OLVSmartPointer<IEOMModelInterface> other = ModelStore::forKernel(*kernel).createModel("");
    // The same manager serves both models: passing a model as the parent service decides where the
    // object is created.
    DynamicPtr destination = narrowTo<IEOMDynamicObjectInterface>(
        manager(itemType)->createObject(u"Destination", OLVIService(other.get())));
    DynamicPtr target = create(u"Target");
    DynamicPtr original = create(u"Original");
    impl(original).setEOMInfAttribute(u"Ref", target, true, 4);
    impl(original).setInt64Attribute(u"L", 5);
    ObjectPtr copy = original->clone(destination);
    EXPECT_EQ(copy->getModel(), other);
    EXPECT_EQ(impl(copy).getInt64Attribute(u"L"), 5);
    // The attribute reads as null instead of leading back to Target in the first model.
    EXPECT_TRUE(impl(copy).getEOMInfAttribute(u"Ref").isNull());
    // Both pointers refer to objects of the second model, so they are released before that model
    // is closed.
    copy.reset();
    destination.reset();
    ModelStore::forKernel(*kernel).closeModel(other);
}

// A new object has the timestamp 0 until one is set. Copying takes over the exact value, so the
// two are compared for equality and not for closeness.
TEST_P(GraphTest, TimestampsAndOpeningByGuid) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    EXPECT_EQ(a->getTimestamp(), 0);
    a->setTimestamp();
    EXPECT_GT(a->getTimestamp(), 1'600'000'000'000'000); // microseconds since 1970, after 2020
    b->copyTimestamp(a);
    EXPECT_EQ(b->getTimestamp(), a->getTimestamp());
    EXPECT_EQ(a->openObjectByGUID(b->getGUID()), ObjectPtr(b));
    // A GUID that belongs to no object must raise an error naming it, not return null.
    const GUIDDATA unknown = newGuid();
    EXPECT_TRUE(
        mentions(expectEOMError([&] { a->openObjectByGUID(unknown); }), {guidToString(unknown)}));
}

// A reference whose object is missing is pointed at the first usable candidate or, if there is
// none, emptied. The number stored beside the GUID is kept, and sound references are left alone.
TEST_P(GraphTest, RepairEmptiesOrRetargetsReferencesToMissingObjects) {
    DynamicPtr holder = create(u"Holder");
    DynamicPtr spare = create(u"Spare");
    // The broken references are written straight into the stored object, because the setter on the
    // wrapper takes an existing object and could not produce them.
    StoredObject stored = storedOf(holder);
    stored->setAttributeValue(u"Lost", ObjectReference{newGuid(), 3});
    stored->setAttributeValue(u"LostToo", ObjectReference{newGuid(), 5});
    impl(holder).setInt32Attribute(u"Number", 1);

    EXPECT_TRUE(holder->repairReference("Lost").succeeded());
    // The GUID is emptied while the 3 stays, so the attribute remains a reference of the same
    // sort.
    EXPECT_EQ(stored->getAttributeValue(u"Lost"), AttributeValue(ObjectReference{GUIDDATA{}, 3}));
    EXPECT_TRUE(holder->repairReference("Lost").succeeded()); // nothing left to repair
    // An attribute that is not a reference and an attribute that does not exist both count as
    // failures, unlike a reference with nothing to repair.
    EXPECT_TRUE(holder->repairReference("Number").failed());
    EXPECT_TRUE(holder->repairReference("Nothing").failed());

    // Candidates are tried by internal id. No object has 999999, so it is passed over and the
    // reference ends up at Spare.
    EXPECT_TRUE(holder
                    ->repairReferenceFixedArray(
                        "LostToo", OLVSequence<std::uint64_t>{999999, spare->getInternalID()})
                    .succeeded());
    EXPECT_EQ(impl(holder).getEOMInfAttribute(u"LostToo"), ObjectPtr(spare));

    stored->setAttributeValue(u"LostThree", ObjectReference{newGuid(), 6});
    // The candidate list is empty, so broken references can only be emptied. LostThree is repaired
    // although the name given is Lost, while LostToo, which leads to Spare by now, keeps its
    // target.
    EXPECT_TRUE(holder->repairReferenceVArray("Lost", {}).succeeded());
    EXPECT_EQ(stored->getAttributeValue(u"LostThree"),
              AttributeValue(ObjectReference{GUIDDATA{}, 6}));
    EXPECT_EQ(impl(holder).getEOMInfAttribute(u"LostToo"), ObjectPtr(spare)); // sound ones stay
}

// These operations keep their data as attributes with reserved names starting with $, which is why
// the checks read the stored object directly.
TEST_P(GraphTest, UpgradeRemoteDataAndImmutableCopiesKeepWhatTheyAreGiven) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    IEOMObjectSequence created;
    EXPECT_TRUE(a->objectUpgrade("1.0", 3, {}, created).succeeded());
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(storedOf(a)->getAttributeValue(u"$upgrade:version"), AttributeValue(std::int64_t{3}));
    // Version 3 is recorded by the call above, so going to 2 would be a step back. It fails with a
    // result that names the lower version, not with an exception.
    OLVResult_24_8 older = a->objectUpgrade("3", 2, {}, created);
    EXPECT_TRUE(older.failed());
    EXPECT_NE(older.toString(0, 1).find("older version 2"), std::string::npos);

    // An empty first argument makes the call fail; the complete set of values below is accepted.
    EXPECT_TRUE(a->setRemoteKernelData(u"", u"1", {}, {}, {}, 0, {}).failed());
    EXPECT_TRUE(a->setRemoteKernelData(u"host", u"4000", {u"p", u"/p"}, {u"m", u"/m"}, b->getGUID(),
                                       17, OLVSequence<OLVAny_24_8>{OLVAny_24_8(1)})
                    .succeeded());
    EXPECT_EQ(storedOf(a)->getAttributeValue(u"$remote:id"), AttributeValue(std::int64_t{17}));
    // The flag is stored as a 64-bit integer, so true is read back as 1.
    a->setRemoteRun(true);
    EXPECT_EQ(storedOf(a)->getAttributeValue(u"$remote:run"), AttributeValue(std::int64_t{1}));

    a->addDownstreamNode(b);
    // A clone starts without edges, so the copy is linked to B by hand. Otherwise the cleanup
    // would have no edge to remove.
    ObjectPtr copy = a->cloneInSameModel();
    copy->addDownstreamNode(b);
    copy->setIsInTrashBin(true);
    // Cleanup removes the copy's edge at both ends and takes the copy out of the trash bin. B must
    // then list A alone as upstream, which shows that the edge of the source was not touched.
    copy->cleanupAfterImmutableCopyCreation(a);
    EXPECT_TRUE(copy->getDownstreamGUIDs().empty());
    EXPECT_FALSE(copy->isInTrashBin());
    EXPECT_EQ(guids(b->getUpstreamGUIDs()), (std::vector<GUIDDATA>{a->getGUID()}));
}

TEST_P(GraphTest, PrintingWritesToTheKernelLog) {
    DynamicPtr a = create(u"A"), b = create(u"B");
    impl(a).setInt32Attribute(u"Count", 12);
    impl(a).setAttributeSetFlag(4);
    a->setTag(u"t", OLVAny_24_8(1));
    a->addDownstreamNode(b);
    // Joins the log into one string, so that a search does not depend on how the output is split
    // into lines.
    auto logged = [] {
        std::string all;
        for (const std::string& line : KernelLog::lines())
            all += line + "\n";
        return all;
    };
    // The log is shared, so it is cleared before each print. A search would otherwise also find
    // text from an earlier call.
    KernelLog::clear();
    a->printAttributes();
    std::string out = logged();
    EXPECT_NE(out.find("Count (Int32) = 12"), std::string::npos) << out;
    EXPECT_NE(out.find("set flags: 4"), std::string::npos) << out;
    // Attributes with reserved names, such as the one that holds the tag, are left out of the
    // default output.
    EXPECT_EQ(out.find("$tag"), std::string::npos) << out;
    KernelLog::clear();
    // Level 0 lists names and types without values, hence the check that the 12 is missing.
    a->printAttributes2(0);
    out = logged();
    EXPECT_NE(out.find("Count (Int32)"), std::string::npos);
    EXPECT_EQ(out.find("= 12"), std::string::npos);
    KernelLog::clear();
    // Level 2 adds the reserved attributes that the default output hides.
    a->printAttributes2(2);
    EXPECT_NE(logged().find("$tag:t"), std::string::npos);
    KernelLog::clear();
    a->printGraphWithNames();
    EXPECT_NE(logged().find("\"A\" -> \"B\""), std::string::npos) << logged();
}

// GoogleTest runs TEST_P bodies only for suites that are instantiated with parameters, so this
// line has to stay with the tests above.
OLV_OBJECT_SUITE(GraphTest);

} // namespace
} // namespace OLV::EOM::ObjectTest
