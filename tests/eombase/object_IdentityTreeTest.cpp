// Identity and the tree: names, GUIDs, type names and ids, full names, parent and children,
// re-parenting, and contained objects of generic containers.
#include "object_TestSupport.h"

#include "olv/pfw/Guid.h"

namespace OLV::EOM::ObjectTest {
namespace {

using IdentityTest = ObjectModelTest;

// The 32-bit FNV-1a hash, written out here so that the expected ids do not come from the code
// under test. Each byte is XORed in before the multiplication, and the product wraps modulo 2^32
// as unsigned arithmetic does. An empty string gives the start value. Reading the bytes as
// unsigned char keeps values above 127 from being sign-extended.
std::uint32_t fnv1a(const std::string& bytes) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Most answers are compared with the stored object behind the wrapper or with the fixture's own
// model and manager, so a wrapper with a separate copy of its identity would be noticed.
TEST_P(IdentityTest, AnObjectAnswersItsIdentityFromItsStoredObject) {
    DynamicPtr a = create(u"Alpha");
    StoredObject stored = storedOf(a);
    EXPECT_EQ(a->getName(), u"Alpha");
    EXPECT_EQ(a->getTypeName(), itemType);
    EXPECT_EQ(a->getGUID(), stored->guid());
    EXPECT_EQ(a->getNameWithGUID(),
              u"Alpha " + UnicodeString::fromUTF8(guidToString(stored->guid())));
    EXPECT_EQ(a->getInternalID(), StoreAccess::internalId(stored));
    EXPECT_EQ(a->getInterfaceName(), u"Test.ITest::Item");
    EXPECT_EQ(a->getManager(), manager(itemType));
    EXPECT_EQ(a->getModel(), model);
    EXPECT_EQ(a->getModelDirectory(), UnicodeString::fromUTF8(folder.path().string()));
    EXPECT_TRUE(a->isDynamicObject());
    EXPECT_FALSE(a->isCoreObject());
    // The raw pointers are compared, so both calls must return this very stored object. That holds
    // for getCoreObject too, although isCoreObject is false for the type.
    EXPECT_EQ(a->getCoreObject().get(), static_cast<IPersistentObjectInterface*>(stored.get()));
    EXPECT_EQ(a->getDynObject().get(), static_cast<IPersistentObjectInterface*>(stored.get()));

    // getDebug returns the bits that the stored value shares with the mask: 1011 with 0011 gives
    // 0011, and 1011 with 0100 gives 0.
    a->setDebug(0b1011);
    EXPECT_EQ(a->getDebug(0b0011), 0b0011);
    EXPECT_EQ(a->getDebug(0b0100), 0);
}

// The id must follow from the type name alone, so it is compared with a hash worked out in the
// test.
TEST_P(IdentityTest, TypeIdsAreTheStableHashOfTheTypeName) {
    DynamicPtr a = create(u"A");
    DynamicPtr b = create(u"B", otherType);
    EXPECT_EQ(a->getTypeID(), fnv1a("Test::Item"));
    EXPECT_EQ(b->getTypeID(), fnv1a("Test::Other"));
    // Filling and then clearing the cached data must not change the answer. After the clear the id
    // has to be worked out again.
    a->updateCacheData();
    EXPECT_EQ(a->getTypeID(), fnv1a("Test::Item"));
    a->clearCacheData();
    EXPECT_EQ(a->getTypeID(), fnv1a("Test::Item"));
}

TEST_P(IdentityTest, GuidComparisonsOrderAndMatch) {
    DynamicPtr a = create(u"A");
    DynamicPtr b = create(u"B");
    EXPECT_TRUE(a->compareGUID(open(u"A")));
    EXPECT_FALSE(a->compareGUID(b));
    // A null object is simply not equal; it does not raise an error.
    EXPECT_FALSE(a->compareGUID({}));
    const GUIDDATA ga = a->getGUID(), gb = b->getGUID();
    EXPECT_EQ(a->compareGUIDs(ga, ga), 0);
    // Which of the two new GUIDs is smaller is not known beforehand, so the expected sign is taken
    // from their own ordering. The next line checks that swapping the arguments flips the sign.
    EXPECT_EQ(a->compareGUIDs(ga, gb), ga < gb ? -1 : 1);
    EXPECT_EQ(a->compareGUIDs(gb, ga), -a->compareGUIDs(ga, gb));
}

TEST_P(IdentityTest, NamesAreUniquePerParentAndType) {
    DynamicPtr a = create(u"A");
    DynamicPtr b = create(u"B");
    create(u"C", otherType);
    // The refused rename must leave the object with its old name.
    EOMException e = expectEOMError([&] { b->setName(u"A"); });
    EXPECT_TRUE(mentions(e, {"\"A\"", "Test::Item"}));
    EXPECT_EQ(b->getName(), u"B");
    b->setName(u"C"); // another type may have the name
    EXPECT_EQ(b->getName(), u"C");
    a->setName(u"A"); // its own name is not taken from itself
}

// The name is passed by reference and returns the one that was really given, counter included.
TEST_P(IdentityTest, SetNameWithCountAppendsTheFirstFreeCounter) {
    create(u"Part");
    create(u"Part (1)");
    DynamicPtr c = create(u"Other");
    UnicodeString name = u"Part";
    // Part and Part (1) are taken, so the first free counter is 2.
    c->setNameWithCount(name);
    EXPECT_EQ(name, u"Part (2)");
    EXPECT_EQ(c->getName(), u"Part (2)");
    UnicodeString again = u"Part (2)";
    c->setNameWithCount(again); // its own name is free for itself
    EXPECT_EQ(again, u"Part (2)");
    DynamicPtr d = create(u"D");
    // A free name is used as it is, without a counter.
    UnicodeString fresh = u"Fresh";
    d->setNameWithCount(fresh);
    EXPECT_EQ(fresh, u"Fresh");
}

TEST_P(IdentityTest, FullNamesFollowTheTreeAndInstances) {
    DynamicPtr top = create(u"Top");
    DynamicPtr mid = createUnder(top, u"Mid");
    DynamicPtr leaf = createUnder(mid, u"Leaf");
    EXPECT_EQ(top->getFullName(), u"Top");
    EXPECT_EQ(leaf->getFullName(), u"Top/Mid/Leaf");
    // With a null instance the instance tree name is the same as the full name.
    EXPECT_EQ(leaf->getFullInstanceTreeName({}), u"Top/Mid/Leaf");
}

// Children are listed in the order in which they were created, and the filters by type keep that
// order.
TEST_P(IdentityTest, ParentAndChildrenAreObjectModelObjects) {
    DynamicPtr top = create(u"Top");
    DynamicPtr x = createUnder(top, u"X");
    DynamicPtr y = createUnder(top, u"Y", otherType);
    DynamicPtr z = createUnder(top, u"Z");

    EXPECT_TRUE(top->getParent().isNull()); // directly below the model root
    EXPECT_EQ(x->getParent(), ObjectPtr(top));
    EXPECT_TRUE(top->hasChildren());
    EXPECT_FALSE(x->hasChildren());

    auto names = [](const IEOMObjectSequence& objects) {
        std::vector<std::string> result;
        for (const auto& o : objects)
            result.push_back(text(o->getName()));
        return result;
    };
    EXPECT_EQ(names(top->getChildren()), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(names(top->getChildrenByType(itemType)), (std::vector<std::string>{"X", "Z"}));
    EXPECT_EQ(names(top->getChildrenByTypeID(y->getTypeID())), (std::vector<std::string>{"Y"}));
    EXPECT_TRUE(top->hasChildrenOfTypeID(x->getTypeID()));
    EXPECT_FALSE(top->hasChildrenOfTypeID(12345));
    EXPECT_EQ(top->findChild(x->getTypeID(), u"Z"), ObjectPtr(z));
    // Type id 0 matches a child of any type, so the name alone decides. In the next check Y
    // exists, but not with the type asked for, and the result is null.
    EXPECT_EQ(top->findChild(0, u"Y"), ObjectPtr(y));
    EXPECT_TRUE(top->findChild(x->getTypeID(), u"Y").isNull());
    // The live wrappers are what the tree hands out.
    EXPECT_EQ(top->getChildren()[0], ObjectPtr(x));
}

// The block releases the wrappers of both objects, and only Top is opened again. The child's
// wrapper therefore has to be made while the children are listed, by the manager of the child's
// own type.
TEST_P(IdentityTest, ChildrenWithoutLiveWrapperAreWrappedByTheirManager) {
    {
        DynamicPtr top = create(u"Top");
        createUnder(top, u"Kid", otherType);
    }
    DynamicPtr top = open(u"Top");
    IEOMObjectSequence children = top->getChildren();
    // An ASSERT, since the lines below index the first element.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->getTypeName(), otherType);
    EXPECT_EQ(children[0]->getParent(), ObjectPtr(top));
}

TEST_P(IdentityTest, ReParentMovesTheObjectAndRefusesATakenName) {
    DynamicPtr a = create(u"A");
    DynamicPtr b = create(u"B");
    DynamicPtr x = createUnder(a, u"X");
    createUnder(b, u"X");
    // B already has an X of the same type. The refusal must leave the object under its old parent.
    EOMException e = expectEOMError([&] { x->reParent(b); });
    EXPECT_TRUE(mentions(e, {"\"X\""}));
    EXPECT_EQ(x->getParent(), ObjectPtr(a));

    // With the new name there is no conflict, so the same move now succeeds and the full name
    // follows.
    x->setName(u"Y");
    x->reParent(b);
    EXPECT_EQ(x->getParent(), ObjectPtr(b));
    EXPECT_EQ(x->getFullName(), u"B/Y");
    // A null parent puts the object directly below the model root, where getParent answers null.
    x->reParent({});
    EXPECT_TRUE(x->getParent().isNull());
    EXPECT_ANY_THROW(a->reParent(createUnder(a, u"Inner"))); // a cycle
}

TEST_P(IdentityTest, ContainedObjectsOfAGenericContainer) {
    DynamicPtr box = create(u"Box", boxType);
    EXPECT_TRUE(box->isCoreObject());
    DynamicPtr in1 = createUnder(box, u"In1"); // the item manager places it in the container
    DynamicPtr in2 = createUnder(box, u"In2", otherType);
    DynamicPtr plain = create(u"Plain");

    // Contained objects come in the order in which they were placed, whatever their type. A plain
    // object returns an empty list instead of an error.
    IEOMObjectSequence contained = box->getContainedObjects();
    ASSERT_EQ(contained.size(), 2u);
    EXPECT_EQ(contained[0], ObjectPtr(in1));
    EXPECT_EQ(contained[1], ObjectPtr(in2));
    IEOMObjectSequence ofType = box->getContainedObjectsByType(otherType);
    ASSERT_EQ(ofType.size(), 1u);
    EXPECT_EQ(ofType[0], ObjectPtr(in2));
    EXPECT_TRUE(plain->getContainedObjects().empty());

    OLVSmartPointer<IContainerInterface> container = in1->getContainer();
    ASSERT_FALSE(container.isNull());
    UnicodeString name;
    EXPECT_TRUE(container->getContainerName(name).succeeded());
    EXPECT_EQ(name, u"Box");
    // The container is narrowed to the stored object interface so that it can be compared with the
    // box's own stored object; the matching name alone would not prove that they are the same.
    EXPECT_EQ(narrowTo<IDynamicPersistentObjectInterface>(container), storedOf(box));
    EXPECT_TRUE(plain->getContainer().isNull());
}

OLV_OBJECT_SUITE(IdentityTest);

} // namespace
} // namespace OLV::EOM::ObjectTest
