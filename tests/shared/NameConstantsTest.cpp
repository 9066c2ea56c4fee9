// The vocabulary constants: complete, spelled exactly, and read-only aliases of their literals.
#include "NameConstants.h"
#include "ModelTypeNames.h"
#include "SharedTypeNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace shared_test {
namespace {

namespace V = OLV::EOM::Vocabulary;

// One vocabulary constant beside the literal from the same macro list entry. The identifier serves
// as the failure message.
struct Named {
    const char* identifier;
    const UnicodeString* constant;
    const char16_t* literal;
};

// The trailing comma lets the list macros place their entries side by side without separators. An
// entry whose constant is not declared in V fails to compile.
#define NAMED(identifier, literal) {#identifier, &V::identifier, literal},
const Named storedTypes[] = {OLV_VOCABULARY_STORED_TYPES(NAMED)};
const Named topologyKinds[] = {OLV_VOCABULARY_TOPOLOGY_KINDS(NAMED)};
#undef NAMED

// The name and the unit string of one system, kept in one row so that their pairing can be
// checked.
struct UnitSystem {
    const UnicodeString* name;
    const UnicodeString* units;
    const char16_t* nameLiteral;
    const char16_t* unitsLiteral;
};

// Pastes the same word into both constant names: SI_mm gives UnitSystem_SI_mm and
// UnitString_SI_mm. A system lacking either constant does not compile.
#define UNIT_SYSTEM(system, name, units)                                                           \
    {&V::UnitSystem_##system, &V::UnitString_##system, name, units},
const UnitSystem unitSystems[] = {OLV_VOCABULARY_UNIT_SYSTEMS(UNIT_SYSTEM)};
#undef UNIT_SYSTEM

// The names of an object type list, family by family, in their order of definition.
#define TYPE_NAME(word, ns) &V::TypeName_##word,
// For types that have a second, numbered type name. It yields two entries, the numbered one first,
// and a later test relies on that order.
#define TYPE_NAMES_2(word, ns) &V::TypeName_##word##2, &V::TypeName_##word,
#define INTERFACE_NAME(word, ns) &V::InterfaceName_##word,
#define MANAGER_INTERFACE_NAME(word, ns) &V::ManagerInterfaceName_##word,
const UnicodeString* const sharedTypeNames[] = {
    OLV_VOCABULARY_SHARED_TYPES(TYPE_NAME, TYPE_NAMES_2)};
// The same macro is passed for both kinds of type, because a type with a numbered second name
// still has a single interface name.
const UnicodeString* const sharedInterfaceNames[] = {
    OLV_VOCABULARY_SHARED_TYPES(INTERFACE_NAME, INTERFACE_NAME)};
const UnicodeString* const sharedManagerNames[] = {
    OLV_VOCABULARY_SHARED_TYPES(MANAGER_INTERFACE_NAME, MANAGER_INTERFACE_NAME)};
// The numbered names make this array longer than the two model arrays below it, so an index here
// does not always match an index there.
const UnicodeString* const modelTypeNames[] = {OLV_VOCABULARY_MODEL_TYPES(TYPE_NAME, TYPE_NAMES_2)};
const UnicodeString* const modelInterfaceNames[] = {
    OLV_VOCABULARY_MODEL_TYPES(INTERFACE_NAME, INTERFACE_NAME)};
// Expanded from the same list as modelInterfaceNames, so the same index means the same type in
// both arrays.
const UnicodeString* const modelManagerNames[] = {
    OLV_VOCABULARY_MODEL_TYPES(MANAGER_INTERFACE_NAME, MANAGER_INTERFACE_NAME)};
#undef MANAGER_INTERFACE_NAME
#undef INTERFACE_NAME
#undef TYPE_NAMES_2
#undef TYPE_NAME

// toUTF8String appends to its argument and returns a reference to it, so out has to start empty.
std::string utf8(const UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

// Accepts arrays and vectors of pointers to constants and keeps their order, which the order
// checks below depend on. The pointers must not be null.
template <class Range> std::vector<std::string> texts(const Range& constants) {
    std::vector<std::string> out;
    for (const UnicodeString* constant : constants)
        out.push_back(utf8(*constant));
    return out;
}

// A set drops repeated texts, so its size falls below the list's as soon as two constants have the
// same text. An empty range counts as distinct.
template <class Range> bool allDistinct(const Range& constants) {
    const auto all = texts(constants);
    return std::set<std::string>(all.begin(), all.end()).size() == all.size();
}

// Pins the size of each list, so adding or removing a constant means changing these numbers too.
TEST(NameConstants, GroupCounts) {
    // A unit system counts twice, for its name and its unit string: 49 + 34 + 2 * 26 = 135.
    const std::size_t groupA =
        std::size(storedTypes) + std::size(topologyKinds) + 2 * std::size(unitSystems);
    EXPECT_EQ(std::size(storedTypes), 49u);
    EXPECT_EQ(std::size(topologyKinds), 34u);
    EXPECT_EQ(std::size(unitSystems), 26u);
    EXPECT_EQ(groupA, 135u);
    EXPECT_EQ(std::size(sharedTypeNames) + std::size(sharedInterfaceNames) +
                  std::size(sharedManagerNames),
              12u);
    // The model has 42 types, and 38 remain without the four shared ones. One numbered name makes
    // 39 type names, and 39 + 38 + 38 = 115 for the three families.
    EXPECT_EQ(std::size(modelTypeNames), 39u);
    EXPECT_EQ(std::size(modelTypeNames) + std::size(modelInterfaceNames) +
                  std::size(modelManagerNames),
              115u);
}

// Each constant aliases its literal: no storage of its own, and a changed copy is a new string.
TEST(NameConstants, AliasTheirLiterals) {
    // The bindings follow the declaration order of the members of Named, so reordering that struct
    // would silently swap the two pointers or break the build.
    for (const auto& [identifier, constant, literal] : storedTypes) {
        // Compares addresses and not text: a constant that had copied its literal would hold a
        // different buffer. The next line compares the content.
        EXPECT_EQ(constant->getBuffer(), literal) << identifier;
        EXPECT_EQ(*constant, UnicodeString(literal)) << identifier;
    }
    for (const auto& [identifier, constant, literal] : topologyKinds)
        EXPECT_EQ(constant->getBuffer(), literal) << identifier;
    for (const auto& [name, units, nameLiteral, unitsLiteral] : unitSystems) {
        EXPECT_EQ(name->getBuffer(), nameLiteral);
        EXPECT_EQ(units->getBuffer(), unitsLiteral);
    }
    // Appending to the copy must leave the constant's own text as it was.
    UnicodeString copy = V::StoredType_GenericContainer;
    copy.append(u"X");
    EXPECT_EQ(V::StoredType_GenericContainer, UnicodeString(u"Simulation.GenericContainer"));
    EXPECT_EQ(copy, UnicodeString(u"Simulation.GenericContainerX"));
}

TEST(NameConstants, StoredTypesAndTopologyKinds) {
    // rfind with position 0 can match only at the very start, so this is a prefix test. Without
    // the prefix it returns npos.
    for (const auto& [identifier, constant, literal] : storedTypes)
        EXPECT_EQ(utf8(*constant).rfind("Simulation.", 0), 0u) << identifier;
    // allDistinct and texts take ranges of pointers, so the constants are first pulled out of
    // their Named rows.
    std::vector<const UnicodeString*> stored, topology;
    for (const auto& named : storedTypes)
        stored.push_back(named.constant);
    for (const auto& named : topologyKinds)
        topology.push_back(named.constant);
    EXPECT_TRUE(allDistinct(stored));
    EXPECT_TRUE(allDistinct(topology));
    // Pins both ends of the list, which catches an entry added before the first or after the last.
    EXPECT_EQ(texts(stored).front(), "Simulation.AssemblyRep");
    EXPECT_EQ(texts(stored).back(), "Simulation.VirtualConnector");
    // One of these names is the beginning of the other, so whole strings are compared to keep the
    // two apart.
    EXPECT_EQ(V::StoredType_TestObjectCpp, UnicodeString(u"Simulation.TestObjectCpp"));
    EXPECT_EQ(V::StoredType_TestObject, UnicodeString(u"Simulation.TestObject"));
    EXPECT_EQ(V::StoredType_FEM_ContinuousMesh, UnicodeString(u"Simulation.FEM.ContinuousMesh"));
    EXPECT_EQ(V::Topology_EDGEUNKNOW, UnicodeString(u"EDGEUNKNOW"));
    EXPECT_EQ(texts(topology).front(), "SKETCHEDGE");
    EXPECT_EQ(texts(topology).back(), "WIREBODY");
}

TEST(NameConstants, UnitSystemsPairByPosition) {
    // SI_mm_N and SI_mm share length, mass and time and differ in the force unit alone, N against
    // mN, so swapped unit strings would show here.
    EXPECT_EQ(V::UnitString_SI_mm_N, UnicodeString(u"mm-kg-s-N"));
    EXPECT_EQ(V::UnitString_SI_mm, UnicodeString(u"mm-kg-s-mN"));
    EXPECT_EQ(V::UnitSystem_SI_mm_N, UnicodeString(u"SI_mm_N"));
    EXPECT_EQ(V::UnitString_English_BTU, UnicodeString(u"ft-lb-s-lbf-BTU"));
    EXPECT_EQ(V::UnitString_English_slug_deg, UnicodeString(u"ft-slug-s-lbf-deg"));
    EXPECT_EQ(V::UnitSystem_English_slinch_deg, UnicodeString(u"English_slinch_deg"));
    EXPECT_EQ(utf8(*unitSystems[0].name), "SI");
    // Index 25 is the last of the 26 systems. With the check of index 0 it fixes both ends of the
    // order.
    EXPECT_EQ(utf8(*unitSystems[25].name), "English_slug_deg");
    for (const auto& [name, units, nameLiteral, unitsLiteral] : unitSystems) {
        // length-mass-time-force, sometimes followed by BTU or deg
        const std::string text = utf8(*units);
        // One more part than there are dashes: "mm-kg-s-N" has three dashes and four parts,
        // "ft-lb-s-lbf-BTU" has four dashes and five.
        const auto parts = std::count(text.begin(), text.end(), '-') + 1;
        // The dash belongs to the suffix, so the fifth part has to be exactly BTU or deg and not
        // merely end in those letters.
        EXPECT_TRUE(parts == 4 ||
                    (parts == 5 && (text.ends_with("-BTU") || text.ends_with("-deg"))))
            << text;
    }
}

TEST(NameConstants, TheComponentsOwnTypes) {
    // Whole vectors are compared here and below, so a missing, extra or reordered type fails as
    // well as a misspelt one.
    EXPECT_EQ(texts(sharedTypeNames),
              (std::vector<std::string>{"Shared::GeneralizedPoint", "Shared::Profile1D",
                                        "Shared::Profile1DContainer", "Shared::RealRealTable"}));
    EXPECT_EQ(
        texts(sharedInterfaceNames),
        (std::vector<std::string>{"OLV.EOM.IEOMGeneralizedPoint", "OLV.EOM.IEOMProfile1D",
                                  "OLV.EOM.IEOMProfile1DContainer", "OLV.EOM.IEOMRealRealTable"}));
    EXPECT_EQ(texts(sharedManagerNames),
              (std::vector<std::string>{
                  "OLV.EOM.IEOMGeneralizedPointManager", "OLV.EOM.IEOMProfile1DManager",
                  "OLV.EOM.IEOMProfile1DContainerManager", "OLV.EOM.IEOMRealRealTableManager"}));
}

// The order in which every family defines the names of the object model's 42 types.
const std::vector<std::string> typeWords = {"ApplicationRegion",
                                            "Association",
                                            "BodyInstance",
                                            "CastingManufConstraint",
                                            "Communicator",
                                            "ComputationalPartData",
                                            "ComputationalPartRep",
                                            "ConcentratedPartRep",
                                            "ContinuousMesh",
                                            "DiscreteRegion",
                                            "DiscretizedCurve",
                                            "FacePairsCollection",
                                            "FEMesh",
                                            "FEPartRep",
                                            "GeneralizedPoint",
                                            "GeomBody",
                                            "Geometry",
                                            "InstrumentationContainer",
                                            "InterfacePoint",
                                            "InterfacePointContainer",
                                            "LayeredPanel",
                                            "MatAngleDistributions",
                                            "MatCoordSystemDistributions",
                                            "MatOrientation",
                                            "MeshBody",
                                            "MeshPart",
                                            "ModelApplicationRegion",
                                            "NonDesignRegion",
                                            "NonStructuralMassContainer",
                                            "OverhangManufConstraint",
                                            "Part",
                                            "Plane",
                                            "Ply",
                                            "Point",
                                            "PointMassInertia",
                                            "PointMassInertiaContainer",
                                            "Profile1D",
                                            "Profile1DContainer",
                                            "RealRealTable",
                                            "SymmetryManufConstraint",
                                            "TopologyDesignRegion",
                                            "VirtualConnector"};

// Recovers the type words from the interface names and compares them with typeWords less the four
// shared types, then checks the manager and type names against the same list.
TEST(NameConstants, TheObjectModelsOtherTypes) {
    std::vector<std::string> words;
    for (const std::string& name : texts(modelInterfaceNames)) {
        // Must hold before the cut below: the prefix is 12 characters long, so "OLV.EOM.IEOMPlane"
        // leaves "Plane". A shorter name would make substr throw.
        ASSERT_EQ(name.rfind("OLV.EOM.IEOM", 0), 0u) << name;
        words.push_back(name.substr(12));
    }
    std::vector<std::string> expected;
    // These four have their own constants, checked in the test above, and must not appear again
    // among the model types.
    const std::set<std::string> shared = {"GeneralizedPoint", "Profile1D", "Profile1DContainer",
                                          "RealRealTable"};
    // copy_if keeps the order of typeWords, so the comparison below checks the order of the 38
    // words as well as their presence.
    std::copy_if(typeWords.begin(), typeWords.end(), std::back_inserter(expected),
                 [&](const std::string& word) { return !shared.count(word); });
    EXPECT_EQ(words, expected);

    const auto managers = texts(modelManagerNames);
    // Both arrays come from one list, so entry i is the same type in each, such as
    // "OLV.EOM.IEOMPlane" and "OLV.EOM.IEOMPlaneManager".
    for (std::size_t i = 0; i < managers.size(); ++i)
        EXPECT_EQ(managers[i], texts(modelInterfaceNames)[i] + "Manager");

    std::map<std::string, int> namespaces;
    // Counts the names by the part before "::". A name without a separator would be counted under
    // its full text and so add an unexpected key.
    for (const std::string& name : texts(modelTypeNames))
        ++namespaces[name.substr(0, name.find("::"))];
    // The counts add up to the 39 type names: 11 + 2 + 3 + 23.
    EXPECT_EQ(namespaces, (std::map<std::string, int>{
                              {"Regions", 11}, {"Association", 2}, {"CompPart", 3}, {"Part", 23}}));
    EXPECT_TRUE(allDistinct(modelTypeNames));
    // The numbered and the plain name are separate constants, and neither may stand in for the
    // other.
    EXPECT_EQ(V::TypeName_MatCoordSystemDistributions2,
              UnicodeString(u"Part::MatCoordSystemDistributions2"));
    EXPECT_EQ(V::TypeName_MatCoordSystemDistributions,
              UnicodeString(u"Part::MatCoordSystemDistributions"));
    const auto typeNames = texts(modelTypeNames);
    const auto second =
        std::find(typeNames.begin(), typeNames.end(), "Part::MatCoordSystemDistributions2");
    // Guards the step to the next element, which is undefined from the end iterator.
    ASSERT_NE(second, typeNames.end());
    // The plain name follows directly after the numbered one, the order that TYPE_NAMES_2 gives.
    EXPECT_EQ(*std::next(second), "Part::MatCoordSystemDistributions");
    EXPECT_EQ(V::TypeName_ApplicationRegion, UnicodeString(u"Regions::ApplicationRegion"));
    EXPECT_EQ(V::TypeName_FEPartRep, UnicodeString(u"CompPart::FEPartRep"));
    EXPECT_EQ(V::ManagerInterfaceName_VirtualConnector,
              UnicodeString(u"OLV.EOM.IEOMVirtualConnectorManager"));
}

TEST(NameConstants, NarrowNames) {
    // These two are compared directly with narrow literals, with no UnicodeString conversion in
    // between.
    EXPECT_EQ(V::FrameworkEventName, "OLV.Framework.Event");
    EXPECT_EQ(V::UtilUnitsName, "OLV.Util.Units");
}

} // namespace
} // namespace shared_test
