/*
 * Exercises listing and removing profiles through a container object and checks the outcome
 * against the stored container underneath. A test creates containers and profiles under the
 * fixture's root, fills a container by adding stored objects straight to its stored container,
 * then calls the profile-level operations. Results are read back through getProfiles, which has to
 * fail when a held object is not a profile, or through the stored container's query, which names
 * whatever is there. Refusals are compared by kind, code and text, and an unchanged revision()
 * stands for nothing having been written.
 */
#include "ObjectsFixture.h"

#include "olv/eom/ModelStore.h"
#include "olv/eom/core/CoreVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace objects_test {
namespace {

using PersistenceFW::CAEData::StoredObjectKind;
using Container = OLVSmartPointer<IEOMProfile1DContainerInterface>;
using Profile = OLVSmartPointer<IEOMProfile1DInterface>;

class ContainerTest : public ObjectsTest {
protected:
    Container newContainer(const std::string& name) {
        return world->containers()->create(ustr(name.c_str()), root());
    }

    // The description is derived from the name, so the profile "First" carries "about First".
    // Tests read it back to see that a listed or removed profile still reaches its own stored
    // data.
    Profile newProfile(const std::string& name) {
        Profile profile = world->profiles()->create(ustr(name.c_str()), root());
        profile->setDescription(ustr(("about " + name).c_str()));
        return profile;
    }

    // Narrows the core object to the generic interface, whose add, remove and query calls work on
    // stored objects of any type.
    static OLVSmartPointer<IGenericContainerInterface> storedContainer(const Container& container) {
        return narrowTo<IGenericContainerInterface>(container->getCoreObject());
    }

    // Puts a stored object in the container the way the framework does, past the profile type.
    static void place(const Container& container,
                      const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored) {
        // An ASSERT in a helper returns from the helper alone: a failed add is reported, but the
        // calling test carries on.
        ASSERT_TRUE(storedContainer(container)->addObject(stored).succeeded());
    }
    // Serves whatever has an EOM object, a point as well as a profile; the overload above takes
    // stored objects that have none.
    static void place(const Container& container,
                      const OLVSmartPointer<IEOMObjectInterface>& object) {
        place(container, storedOf(object));
    }

    // The names of the stored objects the container holds, in its order.
    static std::vector<std::string> contents(const Container& container) {
        PersistenceFW::CAEData::DynamicPersistentObjectSequence found;
        // ASSERT macros need a void function, so a failed query is recorded by EXPECT and the
        // names found, possibly none, are still returned.
        EXPECT_TRUE(storedContainer(container)->findObjects(ContainerQuery{}, found).succeeded());
        std::vector<std::string> names;
        for (const auto& stored : found)
            names.push_back(utf8(stored->name()));
        return names;
    }

    static std::vector<std::string> profileNames(const Profile1DSequence& profiles) {
        std::vector<std::string> names;
        for (const Profile& profile : profiles)
            names.push_back(utf8(profile->getName()));
        return names;
    }
};

TEST_F(ContainerTest, AnEmptyContainerListsNothingAndRemovesNothing) {
    const Container container = newContainer("C");
    EXPECT_TRUE(container->getProfiles().empty());
    // Taken after the container is created, so the comparison covers the removal alone.
    const std::uint64_t before = revision();
    container->removeAllProfiles();
    EXPECT_EQ(revision(), before);
}

TEST_F(ContainerTest, ListsItsProfilesInOrderAsUsableProfiles) {
    const Container container = newContainer("C");
    const Profile first = newProfile("First");
    const Profile second = newProfile("Second");
    // Placed against both creation order and alphabetical order, so the expected {"Second",
    // "First"} can come from the container's own order alone.
    place(container, second);
    place(container, first);

    const Profile1DSequence profiles = container->getProfiles();
    EXPECT_EQ(profileNames(profiles), (std::vector<std::string>{"Second", "First"}));
    // Stops the test here on a wrong size, because the lines below index the list.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[0]->getGUID(), second->getGUID());
    EXPECT_EQ(utf8(profiles[1]->getDescription()), "about First");
    // Writing through the listed profile and reading through the original handle shows that both
    // reach the same stored profile.
    profiles[1]->addEdgeAnnotation(ustr("seen"), 1);
    EXPECT_EQ(utf8(first->getEdgeAnnotation(1)), "seen");
}

TEST_F(ContainerTest, RemovingOneProfileLeavesTheOthersAndTheStoredProfile) {
    const Container container = newContainer("C");
    const Profile kept = newProfile("Kept");
    const Profile removed = newProfile("Removed");
    place(container, kept);
    place(container, removed);

    container->removeProfile(removed);
    EXPECT_EQ(profileNames(container->getProfiles()), (std::vector<std::string>{"Kept"}));
    // Leaving the container must not delete the profile: the stored object lives on and its
    // attributes still read.
    EXPECT_TRUE(storedOf(removed)->isAlive());
    EXPECT_EQ(utf8(removed->getDescription()), "about Removed");
}

TEST_F(ContainerTest, RemovingAProfileItDoesNotHoldRaisesTheContainersAnswer) {
    const Container container = newContainer("C");
    const Container other = newContainer("Other");
    const Profile elsewhere = newProfile("Elsewhere");
    const Profile loose = newProfile("Loose");
    place(other, elsewhere);

    // One profile sits in another container, the other in none.
    for (const Profile& profile : {elsewhere, loose}) {
        SCOPED_TRACE(utf8(profile->getName()));
        // The stored container's own refusal supplies the expected code and text, so removeProfile
        // is checked to pass that answer on unchanged.
        const OLVResult_24_8 answer = storedContainer(container)->removeObject(storedOf(profile));
        ASSERT_TRUE(answer.failed());
        const Raised raised = raisedBy([&] { container->removeProfile(profile); });
        EXPECT_EQ(raised.kind, Raised::Kind::EOMError);
        EXPECT_EQ(raised.code, answer.code());
        EXPECT_EQ(raised.text, answer.toString(0, 1));
    }
    // A failed removal here must not reach into the container that does hold the profile.
    EXPECT_EQ(contents(other), (std::vector<std::string>{"Elsewhere"}));
}

TEST_F(ContainerTest, RemovingAnEmptyProfileHandleIsRefusedBeforeAnythingChanges) {
    const Container container = newContainer("C");
    place(container, newProfile("P"));
    const std::uint64_t before = revision();
    // A default-made handle refers to no object. This is a UserError, unlike the EOMError raised
    // for a real profile that the container does not hold.
    const Raised raised = raisedBy([&] { container->removeProfile(Profile()); });
    EXPECT_EQ(raised.kind, Raised::Kind::UserError);
    EXPECT_EQ(raised.text, "The removeProfile method was given an empty profile.");
    EXPECT_EQ(revision(), before);
    EXPECT_EQ(contents(container), (std::vector<std::string>{"P"}));
}

TEST_F(ContainerTest, AnObjectThatIsNotAProfileFailsTheListButNotTheRemoval) {
    struct Case {
        const char* name;
        Raised::Kind kind;
        std::string text;
        std::int32_t code;
    };
    // A point has a served type but lacks the profile interface, so the narrowing failure is
    // expected. The other type has no service at all and is expected to raise its own error code.
    const Case cases[] = {
        {"a point, whose type is served", Raised::Kind::SystemError,
         notImplementedMessage("OLV.EOM.IEOMProfile1D"),
         narrowFailureCode(OLV_INTERFACE_NOT_FOUND)},
        {"an object of a type nobody serves", Raised::Kind::EOMError,
         Core::unservedTypeMessage("Test::Unserved"), Core::CoreError::UnservedType},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string suffix = std::to_string(++count);
        const Container container = newContainer("C" + suffix);
        place(container, newProfile("Before" + suffix));
        // The expected error kind doubles as the choice of odd object, so a further case of either
        // kind would get the same object as the one listed here.
        if (c.kind == Raised::Kind::SystemError) {
            place(container, world->points()->create(ustr(("Point" + suffix).c_str()), root()));
        } else {
            place(container, ModelStore::createStoredObject(
                                 model->getRootObject(), ustr("Test::Unserved"),
                                 ustr(("Odd" + suffix).c_str()), StoredObjectKind::Dynamic));
        }
        // With a profile on each side of the odd object, a list built step by step would already
        // have an entry when the failure comes.
        place(container, newProfile("After" + suffix));

        // Starts with one empty handle as a marker: when getProfiles raises, the assignment does
        // not take place and the size stays 1.
        Profile1DSequence profiles{Profile()};
        const Raised raised = raisedBy([&] { profiles = container->getProfiles(); });
        EXPECT_EQ(raised.kind, c.kind);
        EXPECT_EQ(raised.text, c.text);
        EXPECT_EQ(raised.code, c.code);
        EXPECT_EQ(profiles.size(), 1u) << "a partial list came back";

        // Removal must not depend on the objects being profiles, so the odd one goes out with its
        // neighbors and listing works again.
        container->removeAllProfiles();
        EXPECT_TRUE(contents(container).empty());
        EXPECT_TRUE(container->getProfiles().empty());
    }
}

TEST_F(ContainerTest, RemoveAllTakesEveryProfileOutAndKeepsThemInTheModel) {
    const Container container = newContainer("C");
    std::vector<Profile> profiles;
    for (const char* name : {"A", "B", "C"}) {
        profiles.push_back(newProfile(name));
        place(container, profiles.back());
    }
    container->removeAllProfiles();
    EXPECT_TRUE(container->getProfiles().empty());
    for (const Profile& profile : profiles)
        EXPECT_TRUE(storedOf(profile)->isAlive());
}

#ifdef OLV_FAULT_INJECTION
// A failure part-way leaves the objects taken out before it out and the rest in, in order.
TEST_F(ContainerTest, RemoveAllStoppedByAFailureKeepsTheEarlierRemovals) {
    const std::vector<std::string> names{"A", "B", "C"};
    bool succeeded = false;
    // Fails the first store call, then the second and so on, until a run meets no failure. If that
    // has not happened by n = 499, the check after the loop fails.
    for (std::int64_t n = 1; n < 500 && !succeeded; ++n) {
        SCOPED_TRACE("failing store call " + std::to_string(n));
        // Each round needs a fresh container, because a stopped removal leaves the previous one
        // partly emptied.
        const Container container = newContainer("C" + std::to_string(n));
        for (const std::string& name : names)
            place(container, newProfile(name + std::to_string(n)));
        // Armed after the setup, so the count starts with the removal, and reset before contents()
        // reads the store.
        FaultInjection::failCallAt(n);
        const Raised raised = raisedBy([&] { container->removeAllProfiles(); });
        FaultInjection::reset();
        succeeded = raised.kind == Raised::Kind::Nothing;
        if (succeeded)
            break;
        EXPECT_EQ(raised.kind, Raised::Kind::EOMError) << raised.text;
        const std::vector<std::string> left = contents(container);
        // Guards the unsigned subtraction below, which would wrap if more objects were left than
        // were placed.
        ASSERT_LE(left.size(), names.size());
        // Removal runs from the front, so what is left must be the tail of the names. With two
        // left, the shift is 3 - 2 = 1 and the expected names start with B and C.
        for (std::size_t i = 0; i < left.size(); ++i)
            EXPECT_EQ(left[i], names[names.size() - left.size() + i] + std::to_string(n));
    }
    EXPECT_TRUE(succeeded);
}
#endif

} // namespace
} // namespace objects_test
