// The object model's shared vocabulary: stored object type names, topology and feature kind
// names, and the unit systems with the unit string of each, plus two narrow names.
//
// Every constant is a read-only alias of a static UTF-16 literal, so it takes no heap storage
// and a change made to a copy goes to that copy only. Namespace-scope `const` gives them
// internal linkage: each source unit that includes this header holds its own instances, built
// in the order of the lists below when the library loads.
//
//   UnicodeString type = OLV::EOM::Vocabulary::StoredType_GenericContainer;
//
// The lists are X-macros so that tests can walk them; a list entry is written once.
#pragma once

#include "olv/kernel/UnicodeString.h"

#include <string>

// Stored object type names: X(identifier, literal).
#define OLV_VOCABULARY_STORED_TYPES(X)                                                             \
    X(StoredType_AssemblyRep, u"Simulation.AssemblyRep")                                           \
    X(StoredType_Assembly, u"Simulation.Assembly")                                                 \
    X(StoredType_BehaviorProperty, u"Simulation.BehaviorProperty")                                 \
    X(StoredType_Blob, u"Simulation.Blob")                                                         \
    X(StoredType_BodyInstance, u"Simulation.BodyInstance")                                         \
    X(StoredType_Constraint, u"Simulation.Constraint")                                             \
    X(StoredType_FEM_ContinuousMesh, u"Simulation.FEM.ContinuousMesh")                             \
    X(StoredType_CoordSystem, u"Simulation.CoordSystem")                                           \
    X(StoredType_FEM_CurveMeshProperty, u"Simulation.FEM.CurveMeshProperty")                       \
    X(StoredType_DynamicPersistentObject, u"Simulation.DynamicPersistentObject")                   \
    X(StoredType_FEM_Element, u"Simulation.FEM.Element")                                           \
    X(StoredType_ExternalBlob, u"Simulation.ExternalBlob")                                         \
    X(StoredType_FEM_FEMesh, u"Simulation.FEM.FEMesh")                                             \
    X(StoredType_FEPartRep, u"Simulation.FEPartRep")                                               \
    X(StoredType_GenericAssemblyRep, u"Simulation.GenericAssemblyRep")                             \
    X(StoredType_GenericContainer, u"Simulation.GenericContainer")                                 \
    X(StoredType_GenericInteractionRep, u"Simulation.GenericInteractionRep")                       \
    X(StoredType_GenericPartRep, u"Simulation.GenericPartRep")                                     \
    X(StoredType_GeomBody, u"Simulation.GeomBody")                                                 \
    X(StoredType_Geometry, u"Simulation.Geometry")                                                 \
    X(StoredType_IdManager, u"Simulation.IdManager")                                               \
    X(StoredType_Instance, u"Simulation.Instance")                                                 \
    X(StoredType_InteractionRep, u"Simulation.InteractionRep")                                     \
    X(StoredType_Interaction, u"Simulation.Interaction")                                           \
    X(StoredType_InternalBlob, u"Simulation.InternalBlob")                                         \
    X(StoredType_Load, u"Simulation.Load")                                                         \
    X(StoredType_Material, u"Simulation.Material")                                                 \
    X(StoredType_FEM_MeshAttribute, u"Simulation.FEM.MeshAttribute")                               \
    X(StoredType_MeshBody, u"Simulation.MeshBody")                                                 \
    X(StoredType_FEM_MeshFeatureTable, u"Simulation.FEM.MeshFeatureTable")                         \
    X(StoredType_FEM_MeshOnMeshProperty, u"Simulation.FEM.MeshOnMeshProperty")                     \
    X(StoredType_MeshPart, u"Simulation.MeshPart")                                                 \
    X(StoredType_FEM_MeshProperty, u"Simulation.FEM.MeshProperty")                                 \
    X(StoredType_FEM_Mesh, u"Simulation.FEM.Mesh")                                                 \
    X(StoredType_Model, u"Simulation.Model")                                                       \
    X(StoredType_FEM_Node, u"Simulation.FEM.Node")                                                 \
    X(StoredType_ObjectAddOns, u"Simulation.ObjectAddOns")                                         \
    X(StoredType_ObjectAppendage, u"Simulation.ObjectAppendage")                                   \
    X(StoredType_ObjectMap, u"Simulation.ObjectMap")                                               \
    X(StoredType_PartRep, u"Simulation.PartRep")                                                   \
    X(StoredType_Part, u"Simulation.Part")                                                         \
    X(StoredType_Project, u"Simulation.Project")                                                   \
    X(StoredType_Representation, u"Simulation.Representation")                                     \
    X(StoredType_SectionProperty, u"Simulation.SectionProperty")                                   \
    X(StoredType_FEM_SolidMeshProperty, u"Simulation.FEM.SolidMeshProperty")                       \
    X(StoredType_FEM_SurfaceMeshProperty, u"Simulation.FEM.SurfaceMeshProperty")                   \
    X(StoredType_TestObjectCpp, u"Simulation.TestObjectCpp")                                       \
    X(StoredType_TestObject, u"Simulation.TestObject")                                             \
    X(StoredType_VirtualConnector, u"Simulation.VirtualConnector")

// Topology and feature kind names: X(identifier, literal). "EDGEUNKNOW" has no final N.
#define OLV_VOCABULARY_TOPOLOGY_KINDS(X)                                                           \
    X(Topology_SKETCHEDGE, u"SKETCHEDGE")                                                          \
    X(Topology_SKETCHVERT, u"SKETCHVERT")                                                          \
    X(Topology_ACORNBODY, u"ACORNBODY")                                                            \
    X(Topology_ASSEMBLYINSTANCE, u"ASSEMBLYINSTANCE")                                              \
    X(Topology_ASSEMBLY, u"ASSEMBLY")                                                              \
    X(Topology_ASSOCIATEDEDGE, u"ASSOCIATEDEDGE")                                                  \
    X(Topology_ASSOCIATEDSEEDPOINT, u"ASSOCIATEDSEEDPOINT")                                        \
    X(Topology_ASSOCIATEDVERTEX, u"ASSOCIATEDVERTEX")                                              \
    X(Topology_BASICSEEDPOINT, u"BASICSEEDPOINT")                                                  \
    X(Topology_BODY, u"BODY")                                                                      \
    X(Topology_EDGEGENERAL, u"EDGEGENERAL")                                                        \
    X(Topology_EDGELAMINAR, u"EDGELAMINAR")                                                        \
    X(Topology_EDGE, u"EDGE")                                                                      \
    X(Topology_EDGENORMAL, u"EDGENORMAL")                                                          \
    X(Topology_EDGESUPPRESS, u"EDGESUPPRESS")                                                      \
    X(Topology_EDGEUNKNOW, u"EDGEUNKNOW")                                                          \
    X(Topology_EDGEWIREFRAME, u"EDGEWIREFRAME")                                                    \
    X(Topology_FACE, u"FACE")                                                                      \
    X(Topology_FEATURE, u"FEATURE")                                                                \
    X(Topology_FEATUREGROUP, u"FEATUREGROUP")                                                      \
    X(Topology_GENERALBODY, u"GENERALBODY")                                                        \
    X(Topology_INSTANCE, u"INSTANCE")                                                              \
    X(Topology_PARTINSTANCE, u"PARTINSTANCE")                                                      \
    X(Topology_PART, u"PART")                                                                      \
    X(Topology_PREVIEW, u"PREVIEW")                                                                \
    X(Topology_SHEETBODY, u"SHEETBODY")                                                            \
    X(Topology_SKETCH, u"SKETCH")                                                                  \
    X(Topology_SKETCHROOT, u"SKETCHROOT")                                                          \
    X(Topology_SOLIDBODY, u"SOLIDBODY")                                                            \
    X(Topology_SUPPRESS, u"SUPPRESS")                                                              \
    X(Topology_VERTEX, u"VERTEX")                                                                  \
    X(Topology_VERTEXSUPPRESS, u"VERTEXSUPPRESS")                                                  \
    X(Topology_VIRTUALVERTEX, u"VIRTUALVERTEX")                                                    \
    X(Topology_WIREBODY, u"WIREBODY")

// Unit systems: X(system, system name, unit string). The unit string names the units of length,
// mass, time and force, sometimes followed by "BTU" or "deg". The unit strings are defined
// first, all of them, then the system names, so the n-th of each pair up.
#define OLV_VOCABULARY_UNIT_SYSTEMS(X)                                                             \
    X(SI, u"SI", u"m-kg-s-N")                                                                      \
    X(SI_cm, u"SI_cm", u"cm-kg-s-cN")                                                              \
    X(SI_cm_ms, u"SI_cm_ms", u"cm-kg-ms-dakN")                                                     \
    X(SI_cm_us, u"SI_cm_us", u"cm-kg-us-daGN")                                                     \
    X(SI_mm_ms, u"SI_mm_ms", u"mm-kg-ms-kN")                                                       \
    X(CGS, u"CGS", u"cm-g-s-dyn")                                                                  \
    X(CGS_us, u"CGS_us", u"cm-g-us-daMN")                                                          \
    X(CGS_mm, u"CGS_mm", u"mm-g-s-uN")                                                             \
    X(CGS_mm_ms, u"CGS_mm_ms", u"mm-g-ms-N")                                                       \
    X(SI_mm_t, u"SI_mm_t", u"mm-t-s-N")                                                            \
    X(English_slinch, u"English_slinch", u"in-slinch-s-lbf")                                       \
    X(English_slug, u"English_slug", u"ft-slug-s-lbf")                                             \
    X(KgForce_mm, u"KgForce_mm", u"mm-khyl-s-kgf")                                                 \
    X(SI_mm, u"SI_mm", u"mm-kg-s-mN")                                                              \
    X(CGS_ms, u"CGS_ms", u"cm-g-ms-daN")                                                           \
    X(English, u"English", u"ft-lb-s-lbf")                                                         \
    X(English_BTU, u"English_BTU", u"ft-lb-s-lbf-BTU")                                             \
    X(SI_mm_N, u"SI_mm_N", u"mm-kg-s-N")                                                           \
    X(English_in_BTU, u"English_in_BTU", u"in-lb-s-lbf-BTU")                                       \
    X(SI_deg, u"SI_deg", u"m-kg-s-N-deg")                                                          \
    X(SI_mm_t_deg, u"SI_mm_t_deg", u"mm-t-s-N-deg")                                                \
    X(SI_mm_deg, u"SI_mm_deg", u"mm-kg-s-mN-deg")                                                  \
    X(CGS_mm_deg, u"CGS_mm_deg", u"mm-g-s-uN-deg")                                                 \
    X(SI_mm_N_deg, u"SI_mm_N_deg", u"mm-kg-s-N-deg")                                               \
    X(English_slinch_deg, u"English_slinch_deg", u"in-slinch-s-lbf-deg")                           \
    X(English_slug_deg, u"English_slug_deg", u"ft-slug-s-lbf-deg")

namespace OLV::EOM::Vocabulary {

// Turns one list entry into one constant. The semicolon is part of the macro because list entries
// follow each other with no separator. The literal may be several adjacent pieces, as in the
// object type names: a leading u"" makes the whole joined literal UTF-16, so the pieces produced
// by # need no prefix of their own. Since the constant only aliases its characters, the argument
// has to be a literal, never a buffer that can go away. The macro stays defined after this header,
// as ModelTypeNames.h expands its own list through it.
#define OLV_VOCABULARY_NAME(identifier, literal)                                                   \
    const UnicodeString identifier = OLV_USTR_ALIAS(literal);
// Adapts a three-part unit system entry to the two-part form above by keeping the unit string and
// dropping the system name. X(SI_mm_t, u"SI_mm_t", u"mm-t-s-N") becomes UnitString_SI_mm_t with
// the value "mm-t-s-N". All three parameters must stay even though one is unused, because the list
// calls its X with three arguments and a different count does not preprocess.
#define OLV_VOCABULARY_UNIT_STRING(system, name, units)                                            \
    OLV_VOCABULARY_NAME(UnitString_##system, units)
// The counterpart for the system name: the same SI_mm_t entry becomes UnitSystem_SI_mm_t with the
// value "SI_mm_t". The separate prefixes let both constants be made from one `system` word without
// a clash. The name is written out as a literal of its own and not derived from that word, so when
// an entry is renamed both have to be changed together.
#define OLV_VOCABULARY_SYSTEM_NAME(system, name, units)                                            \
    OLV_VOCABULARY_NAME(UnitSystem_##system, name)

// Each list macro gets the name of another macro and applies it to its entries, so these four
// lines define the whole first part of the vocabulary. Stored types and topology kinds already
// have the two-part form and go straight to OLV_VOCABULARY_NAME; X(StoredType_FEM_Node,
// u"Simulation.FEM.Node") becomes the constant StoredType_FEM_Node. The unit system list is walked
// twice, once through each adapter. Swapping those two lines, or merging them into one pass, would
// change the order of definition that the list's comment describes. A new unit system needs one
// list entry and gets both constants.
OLV_VOCABULARY_STORED_TYPES(OLV_VOCABULARY_NAME)
OLV_VOCABULARY_TOPOLOGY_KINDS(OLV_VOCABULARY_NAME)
OLV_VOCABULARY_UNIT_SYSTEMS(OLV_VOCABULARY_UNIT_STRING)
OLV_VOCABULARY_UNIT_SYSTEMS(OLV_VOCABULARY_SYSTEM_NAME)

#undef OLV_VOCABULARY_SYSTEM_NAME
#undef OLV_VOCABULARY_UNIT_STRING

// The three names of an object type with type word `word` whose stored type name lives in the
// namespace word `ns`: "ns::word", "OLV.EOM.IEOMword" and "OLV.EOM.IEOMwordManager". A type with
// a second stored type name "ns::word2" defines that one first. The object type lists
// (SharedTypeNames.h, ModelTypeNames.h) are expanded once per family.
#define OLV_VOCABULARY_TYPE_NAME(word, ns) OLV_VOCABULARY_NAME(TypeName_##word, u"" #ns "::" #word)
#define OLV_VOCABULARY_TYPE_NAMES_2(word, ns)                                                      \
    OLV_VOCABULARY_NAME(TypeName_##word##2, u"" #ns "::" #word "2")                                \
    OLV_VOCABULARY_TYPE_NAME(word, ns)
#define OLV_VOCABULARY_INTERFACE_NAME(word, ns)                                                    \
    OLV_VOCABULARY_NAME(InterfaceName_##word, u"OLV.EOM.IEOM" #word)
#define OLV_VOCABULARY_MANAGER_INTERFACE_NAME(word, ns)                                            \
    OLV_VOCABULARY_NAME(ManagerInterfaceName_##word, u"OLV.EOM.IEOM" #word "Manager")
#define OLV_VOCABULARY_OBJECT_TYPES(LIST)                                                          \
    LIST(OLV_VOCABULARY_TYPE_NAME, OLV_VOCABULARY_TYPE_NAMES_2)                                    \
    LIST(OLV_VOCABULARY_INTERFACE_NAME, OLV_VOCABULARY_INTERFACE_NAME)                             \
    LIST(OLV_VOCABULARY_MANAGER_INTERFACE_NAME, OLV_VOCABULARY_MANAGER_INTERFACE_NAME)

const std::string FrameworkEventName = "OLV.Framework.Event";
// The two std::string constants are not aliases: each copies its characters when it is built, once
// for every source unit that includes this header. They are plain byte strings, unlike the UTF-16
// names above. Static objects in another source unit may be initialized before this unit's copies,
// so start-up code that crosses units should not count on these being filled yet.
const std::string UtilUnitsName = "OLV.Util.Units";

} // namespace OLV::EOM::Vocabulary
