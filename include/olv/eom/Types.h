// Value types of the object model.
#pragma once

#include <cstdint>

namespace OLV::EOM {

// A value with an integer part and a real part (a unit id with a scale, for instance). The
// empty value has both parts zero.
struct FloatValue {
    std::int32_t integerPart = 0;
    double realPart = 0.0;

    friend bool operator==(const FloatValue&, const FloatValue&) = default;
};

// Why an object-model object is being built over a stored object.
enum ConstructOption : std::int32_t { Created = 0, Wrapped = 1, Opened = 2 };

// The group of an object type, given to the managers' create calls. Group 0 holds the
// ordinary data objects; the others are kept for the framework's own kinds.
enum EOMObjectTypeGroups : std::int32_t { EOMDataObjects = 0, EOMGeometryObjects = 1, EOMMeshObjects = 2 };

enum class EOMObjectState : std::int32_t { UpToDate = 0, Stale = 1, Broken = 2 };
enum class EOMObjectUpdateMode : std::int32_t { Immediate = 0, Deferred = 1 };

// How many objects changed state during the last generate of the graph an object belongs to.
struct EOMObjectStateChanges {
    std::int32_t becameUpToDate = 0;
    std::int32_t becameStale = 0;
    std::int32_t becameBroken = 0;

    friend bool operator==(const EOMObjectStateChanges&, const EOMObjectStateChanges&) = default;
};

} // namespace OLV::EOM
