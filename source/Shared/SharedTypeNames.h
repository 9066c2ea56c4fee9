// The three names of each of this component's four object types: its stored type name, its
// interface name and its manager's interface name. The managers answer their name queries
// with copies of these. Same form as the rest of the vocabulary (NameConstants.h).
#pragma once

#include "NameConstants.h"

// X(type word, namespace word of the stored type name); Y is for a type with a second stored
// type name and is not used here.
#define OLV_VOCABULARY_SHARED_TYPES(X, Y)                                                          \
    X(GeneralizedPoint, Shared)                                                                    \
    X(Profile1D, Shared)                                                                           \
    X(Profile1DContainer, Shared)                                                                  \
    X(RealRealTable, Shared)

namespace OLV::EOM::Vocabulary {
OLV_VOCABULARY_OBJECT_TYPES(OLV_VOCABULARY_SHARED_TYPES)
} // namespace OLV::EOM::Vocabulary
