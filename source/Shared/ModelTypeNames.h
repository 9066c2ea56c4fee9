// The three names of each of the object model's other object types (stored type name,
// interface name, manager interface name). No code of the component reads them; they complete
// the vocabulary. Same form as the rest of the vocabulary (NameConstants.h).
#pragma once

#include "NameConstants.h"

// X(type word, namespace word of the stored type name); Y for the one type that has a second
// stored type name, "Part::MatCoordSystemDistributions2", defined before its first.
#define OLV_VOCABULARY_MODEL_TYPES(X, Y)                                                           \
    X(ApplicationRegion, Regions)                                                                  \
    X(Association, Association)                                                                    \
    X(BodyInstance, Part)                                                                          \
    X(CastingManufConstraint, Regions)                                                             \
    X(Communicator, Regions)                                                                       \
    X(ComputationalPartData, CompPart)                                                             \
    X(ComputationalPartRep, CompPart)                                                              \
    X(ConcentratedPartRep, Part)                                                                   \
    X(ContinuousMesh, Part)                                                                        \
    X(DiscreteRegion, Regions)                                                                     \
    X(DiscretizedCurve, Part)                                                                      \
    X(FacePairsCollection, Part)                                                                   \
    X(FEMesh, Part)                                                                                \
    X(FEPartRep, CompPart)                                                                         \
    X(GeomBody, Part)                                                                              \
    X(Geometry, Part)                                                                              \
    X(InstrumentationContainer, Part)                                                              \
    X(InterfacePoint, Part)                                                                        \
    X(InterfacePointContainer, Part)                                                               \
    X(LayeredPanel, Part)                                                                          \
    X(MatAngleDistributions, Part)                                                                 \
    Y(MatCoordSystemDistributions, Part)                                                           \
    X(MatOrientation, Association)                                                                 \
    X(MeshBody, Part)                                                                              \
    X(MeshPart, Part)                                                                              \
    X(ModelApplicationRegion, Regions)                                                             \
    X(NonDesignRegion, Regions)                                                                    \
    X(NonStructuralMassContainer, Part)                                                            \
    X(OverhangManufConstraint, Regions)                                                            \
    X(Part, Part)                                                                                  \
    X(Plane, Regions)                                                                              \
    X(Ply, Part)                                                                                   \
    X(Point, Regions)                                                                              \
    X(PointMassInertia, Part)                                                                      \
    X(PointMassInertiaContainer, Part)                                                             \
    X(SymmetryManufConstraint, Regions)                                                            \
    X(TopologyDesignRegion, Regions)                                                               \
    X(VirtualConnector, Part)

namespace OLV::EOM::Vocabulary {
// Expands the list above three times, so the constants come in families: type names first, then
// interface names, then manager interface names. X(Ply, Part) gives TypeName_Ply "Part::Ply",
// InterfaceName_Ply "OLV.EOM.IEOMPly" and ManagerInterfaceName_Ply "OLV.EOM.IEOMPlyManager". The Y
// entry gives four constants, because only its type name is doubled; the other two passes treat Y
// like X. A word must not be repeated, as a second entry would define the same constants twice.
// TypeName_MeshPart ("Part::MeshPart") and StoredType_MeshPart ("Simulation.MeshPart") are
// different strings, so one cannot stand in for the other.
OLV_VOCABULARY_OBJECT_TYPES(OLV_VOCABULARY_MODEL_TYPES)
} // namespace OLV::EOM::Vocabulary
