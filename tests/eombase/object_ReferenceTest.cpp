// References and back-links, deleting objects (which clears back-links through the referrer's
// own updateReference), clearing and restoring references, and the trash bin.
#include "object_TestSupport.h"

namespace OLV::EOM::ObjectTest {
namespace {

using ReferenceTest = ObjectModelTest;

// Keeps the order of the sequence, so comparing the result with a vector checks the order and the
// number of objects as well as their names.
std::vector<std::string> names(const IEOMObjectSequence& objects) {
    std::vector<std::string> result;
    for (const auto& o : objects)
        result.push_back(text(o->getName()));
    return result;
}

// The third argument of setEOMInfAttribute decides between the two lists. With true the referrer
// shows up in getReferencesToMe; with false it shows up only in getAllReferencesToMe, which lists
// both kinds here.
TEST_P(ReferenceTest, TrackedReferencesAreListedAsBacklinksOfTheTarget) {
    DynamicPtr target = create(u"Target", otherType);
    DynamicPtr tracked = create(u"Tracked");
    DynamicPtr untracked = create(u"Untracked");
    impl(tracked).setEOMInfAttribute(u"Ref", target, true, 0);
    impl(untracked).setEOMInfAttribute(u"Ref", target, false, 3);

    EXPECT_EQ(names(target->getReferencesToMe(u"")), (std::vector<std::string>{"Tracked"}));
    EXPECT_EQ(names(target->getAllReferencesToMe(u"")),
              (std::vector<std::string>{"Tracked", "Untracked"}));
    // The type argument filters by the type of the referrer, not of the target. The target is an
    // otherType object, but Tracked was created as an itemType, so nothing matches.
    EXPECT_TRUE(target->getReferencesToMe(otherType).empty());
    EXPECT_EQ(impl(tracked).getEOMInfAttribute(u"Ref"), ObjectPtr(target));
    EXPECT_TRUE(impl(tracked).getEOMInfAttribute(u"Never").isNull());
}

// The inner block lets go of both objects before reopen() shuts the kernel down. Afterwards only
// Holder is opened by name; the target is reached through the stored reference and still has to
// come back as an otherType object.
TEST_P(ReferenceTest, AReferenceReadsBackAsAnObjectMadeByTheTargetsManager) {
    {
        DynamicPtr target = create(u"Target", otherType);
        DynamicPtr holder = create(u"Holder");
        impl(holder).setEOMInfAttribute(u"Ref", target, true, 0);
    }
    reopen();
    DynamicPtr holder = open(u"Holder");
    ObjectPtr target = impl(holder).getEOMInfAttribute(u"Ref");
    ASSERT_FALSE(target.isNull());
    EXPECT_EQ(target->getName(), u"Target");
    EXPECT_EQ(target->getTypeName(), otherType);
    EXPECT_EQ(names(target->getReferencesToMe(u"")), (std::vector<std::string>{"Holder"}));
}

TEST_P(ReferenceTest, AReferenceToAnotherModelIsRefused) {
    OLVSmartPointer<IEOMModelInterface> other = ModelStore::forKernel(*kernel).createModel("");
    // The same manager creates both objects and only the parent differs, so the model is the one
    // thing that can cause the refusal.
    DynamicPtr foreign = narrowTo<IEOMDynamicObjectInterface>(
        manager(itemType)->createObject(u"Foreign", OLVIService(other.get())));
    DynamicPtr holder = create(u"Holder");
    EOMException e =
        expectEOMError([&] { impl(holder).setEOMInfAttribute(u"Ref", foreign, true, 0); });
    EXPECT_TRUE(mentions(e, {"\"Ref\"", "same model"}));
    EXPECT_TRUE(impl(holder).getEOMInfAttribute(u"Ref").isNull());
    // The last pointer to the foreign object is dropped before its model is closed.
    foreign.reset();
    ModelStore::forKernel(*kernel).closeModel(other);
}

// Three references point into the tree being deleted: A to the target (index 4), B to the child
// (index 7), and an untracked one from B (index 8). The two tracked ones go through
// updateReference as clearing calls; the untracked one makes no call but must read back as null
// too.
TEST_P(ReferenceTest, DeletingClearsBacklinksThroughTheReferrersOwnUpdateReference) {
    DynamicPtr target = create(u"Target");
    DynamicPtr child = createUnder(target, u"Child");
    DynamicPtr a = create(u"A");
    DynamicPtr b = create(u"B");
    impl(a).setEOMInfAttribute(u"ToTarget", target, true, 4);
    impl(b).setEOMInfAttribute(u"ToChild", child, true, 7);
    impl(b).setEOMInfAttribute(u"Loose", target, false, 8);
    // Drops whatever was recorded while the references were set up, so the count of 2 below covers
    // the deletion alone.
    referenceCalls().clear();

    // deleteAnyObject empties the pointer it is given. Passing a copy leaves `target` usable for
    // the storedOf check further down.
    ObjectPtr doomed = target;
    a->deleteAnyObject(doomed, false);

    EXPECT_TRUE(doomed.isNull()); // the caller's pointer is emptied
    ASSERT_EQ(referenceCalls().size(), 2u);
    EXPECT_EQ(referenceCalls()[0].object, "A"); // the target first, then what is below it
    EXPECT_EQ(referenceCalls()[0].index, 4u);
    EXPECT_EQ(referenceCalls()[1].object, "B");
    EXPECT_EQ(referenceCalls()[1].index, 7u);
    for (const ReferenceCall& call : referenceCalls()) {
        EXPECT_FALSE(call.set);
        EXPECT_FALSE(call.withReference);
    }
    EXPECT_TRUE(impl(a).getEOMInfAttribute(u"ToTarget").isNull());
    EXPECT_TRUE(impl(b).getEOMInfAttribute(u"ToChild").isNull());
    EXPECT_TRUE(impl(b).getEOMInfAttribute(u"Loose").isNull());
    EXPECT_FALSE(storedOf(target)->isAlive());
    EXPECT_FALSE(storedOf(child)->isAlive());
    EXPECT_ANY_THROW(open(u"Target"));
}

// Shelf and Box get the same delete call and differ only in the ownsCore flag of their flavour:
// false for shelfType, true for boxType. Box loses its stored object, while Shelf can still be
// opened and compares equal to the wrapper held here.
TEST_P(ReferenceTest, DeletingAnExtendedCoreObjectThatDoesNotOwnItsCoreKeepsTheStoredObject) {
    DynamicPtr shelf = create(u"Shelf", shelfType);
    DynamicPtr box = create(u"Box", boxType);
    ObjectPtr a = shelf, b = box;
    shelf->deleteAnyObject(a, true);
    shelf->deleteAnyObject(b, true);
    EXPECT_TRUE(storedOf(shelf)->isAlive());
    EXPECT_FALSE(storedOf(box)->isAlive());
    EXPECT_EQ(open(u"Shelf", shelfType), ObjectPtr(shelf));
}

// The index, not the attribute name, selects what is rewritten. Index 2 still leads to "Ref" after
// the first call has cleared it, so the second call can point it at another object. Index 9
// belongs to no attribute: setting it raises an error, clearing it does nothing.
TEST_P(ReferenceTest, TheBaseUpdateReferenceRewritesTheReferencesOfAnIndex) {
    DynamicPtr first = create(u"First");
    DynamicPtr second = create(u"Second");
    DynamicPtr holder = create(u"Holder");
    impl(holder).setEOMInfAttribute(u"Ref", first, true, 2);

    holder->updateReference(first->getDynObject(), 2, false);
    EXPECT_TRUE(impl(holder).getEOMInfAttribute(u"Ref").isNull());
    holder->updateReference(second->getDynObject(), 2, true);
    EXPECT_EQ(impl(holder).getEOMInfAttribute(u"Ref"), ObjectPtr(second));
    EXPECT_EQ(names(second->getReferencesToMe(u"")), (std::vector<std::string>{"Holder"}));
    EOMException e =
        expectEOMError([&] { holder->updateReference(second->getDynObject(), 9, true); });
    EXPECT_TRUE(mentions(e, {"\"Holder\"", "index 9"}));
    holder->updateReference({}, 9, false); // nothing to clear
}

TEST_P(ReferenceTest, ClearedReferencesComeBackExceptThoseTheReferrerKeepsOut) {
    DynamicPtr target = create(u"Target");
    DynamicPtr keep = create(u"Keep");
    DynamicPtr drop = create(u"Drop");
    impl(keep).setEOMInfAttribute(u"Ref", target, true, 1);
    impl(drop).setEOMInfAttribute(u"Ref", target, true, 5);
    // Bars one index of this referrer: 5 is kept out, while index 1 on the same object may still
    // be restored.
    drop->setNoReferenceRestore(target, 5);
    EXPECT_FALSE(drop->shouldRestoreReference(5));
    EXPECT_TRUE(drop->shouldRestoreReference(1));

    target->clearReferences();
    EXPECT_TRUE(impl(keep).getEOMInfAttribute(u"Ref").isNull());
    EXPECT_TRUE(impl(drop).getEOMInfAttribute(u"Ref").isNull());
    EXPECT_TRUE(target->getReferencesToMe(u"").empty());

    target->restoreReferences();
    EXPECT_EQ(impl(keep).getEOMInfAttribute(u"Ref"), ObjectPtr(target));
    EXPECT_TRUE(impl(drop).getEOMInfAttribute(u"Ref").isNull());

    drop->clearNoReferenceRestore(target, 5);
    EXPECT_TRUE(drop->shouldRestoreReference(5));
    // Index 5 was already released by its own call, so a fresh entry for 6 is needed to show that
    // clearNoRestoreReferences works without being told an index.
    drop->setNoReferenceRestore(target, 6);
    drop->clearNoRestoreReferences();
    EXPECT_TRUE(drop->shouldRestoreReference(6));
}

// Contrast with clearReferences: the attribute ends up null in both cases, but here nothing is
// remembered, so a later restoreReferences has nothing to bring back.
TEST_P(ReferenceTest, RemoveBacklinksToMeEmptiesEveryTrackedReference) {
    DynamicPtr target = create(u"Target");
    DynamicPtr a = create(u"A");
    impl(a).setEOMInfAttribute(u"Ref", target, true, 0);
    target->removeBacklinksToMe();
    EXPECT_TRUE(impl(a).getEOMInfAttribute(u"Ref").isNull());
    target->restoreReferences(); // nothing was recorded
    EXPECT_TRUE(impl(a).getEOMInfAttribute(u"Ref").isNull());
}

// What clearReferences remembers has to be saved with the model, because the restore happens in a
// new kernel on newly opened objects. cleanupAfterRestore then does two things: it resets the flag
// and puts the reference back.
TEST_P(ReferenceTest, TheTrashBinFlagPersistsAndRestoringBringsReferencesBack) {
    {
        DynamicPtr target = create(u"Target");
        DynamicPtr a = create(u"A");
        impl(a).setEOMInfAttribute(u"Ref", target, true, 0);
        EXPECT_FALSE(target->isInTrashBin());
        EXPECT_TRUE(target->isWorkingSetObject());
        target->setIsInTrashBin(true);
        target->clearReferences();
        EXPECT_FALSE(target->isWorkingSetObject());
    }
    reopen();
    DynamicPtr target = open(u"Target");
    DynamicPtr a = open(u"A");
    EXPECT_TRUE(target->isInTrashBin());
    EXPECT_TRUE(impl(a).getEOMInfAttribute(u"Ref").isNull());
    target->cleanupAfterRestore();
    EXPECT_FALSE(target->isInTrashBin());
    EXPECT_EQ(impl(a).getEOMInfAttribute(u"Ref"), ObjectPtr(target));
}

TEST_P(ReferenceTest, CleanupBeforeOrphanTakesTheObjectOutOfItsContainer) {
    DynamicPtr box = create(u"Box", boxType);
    DynamicPtr item = createUnder(box, u"Item");
    DynamicPtr sibling = createUnder(box, u"Sibling");
    DynamicPtr user = create(u"User");
    item->addDownstreamNode(user);
    // Generating first gives User a state other than Stale, so the later check shows that the
    // removal of Item made it stale.
    user->generate();
    // Fetched while Item is still inside, because the later calls must name the container it has
    // already left.
    const OLVSmartPointer<IContainerInterface> container = item->getContainer();

    IEOMObjectSequence affected;
    item->cleanupBeforeOrphan({}, false, affected); // the container holding it
    EXPECT_EQ(names(box->getContainedObjects()), (std::vector<std::string>{"Sibling"}));
    EXPECT_EQ(names(affected), (std::vector<std::string>{"User"}));
    EXPECT_EQ(user->getState(), EOMObjectState::Stale);

    // No longer held: an error unless forced.
    EOMException e = expectEOMError([&] { item->cleanupBeforeOrphan(container, false, affected); });
    EXPECT_NE(e.errorCode, 0);
    item->cleanupBeforeOrphan(container, true, affected);
    EXPECT_EQ(names(box->getContainedObjects()), (std::vector<std::string>{"Sibling"}));
}

// TEST_P bodies run only when instantiated; with this line each test above runs once per core.
OLV_OBJECT_SUITE(ReferenceTest);

} // namespace
} // namespace OLV::EOM::ObjectTest
