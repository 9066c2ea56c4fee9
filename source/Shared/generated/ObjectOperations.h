// The typed interface part of each object service object: the common object operations
// (positions 5 to 134, EOMObjectOperations) and the type's own operations from its table in
// include/olv/shared, each forwarded to the tie's implementation object with the caller's
// arguments and its result returned unchanged.
#pragma once

#include "GeneralizedPoint.h"
#include "Profile1D.h"
#include "Profile1DContainer.h"
#include "RealRealTable.h"
#include "olv/eom/EOMManagerOperations.h"
#include "olv/eom/EOMObjectOperations.h"

namespace OLV::EOM::generated {

#define SHARED_STRING_PARAM std::string
#define SHARED_OP(position, result, name, params, args)                                            \
    result name params override {                                                                  \
        return static_cast<Tie*>(this)->implementationObject()->name args;                         \
    }

template <class Tie>
class GeneralizedPointOperations
    : public EOMObjectOperations<Tie, IEOMGeneralizedPointInterface, GeneralizedPoint> {
public:
#include "olv/shared/GeneralizedPointOperations.def"
protected:
    ~GeneralizedPointOperations() = default;
};

template <class Tie>
class Profile1DOperations : public EOMObjectOperations<Tie, IEOMProfile1DInterface, Profile1D> {
public:
#include "olv/shared/Profile1DOperations.def"
protected:
    ~Profile1DOperations() = default;
};

template <class Tie>
class Profile1DContainerOperations
    : public EOMObjectOperations<Tie, IEOMProfile1DContainerInterface, Profile1DContainer> {
public:
#include "olv/shared/Profile1DContainerOperations.def"
protected:
    ~Profile1DContainerOperations() = default;
};

template <class Tie>
class RealRealTableOperations
    : public EOMObjectOperations<Tie, IEOMRealRealTableInterface, RealRealTable> {
public:
#include "olv/shared/RealRealTableOperations.def"
protected:
    ~RealRealTableOperations() = default;
};

#undef SHARED_OP
#undef SHARED_STRING_PARAM

// The manager interface part of a manager service object: positions 5 to 19 reach the
// manager's virtual operations, 20 to 22 its typed create, wrap and open.
template <class Tie, class Interface, class Manager>
class ManagerOperations : public EOMManagerOperations<Tie, Interface, Manager> {
    using Base = EOMManagerOperations<Tie, Interface, Manager>;

public:
    using ObjectPointer = OLVSmartPointer<typename Interface::Object>;

    ObjectPointer create(const UnicodeString& name, const OLVIService& parent) override {
        return Base::manager().create(name, parent);
    }
    ObjectPointer wrap(const OLVIService& stored) override { return Base::manager().wrap(stored); }
    ObjectPointer open(const UnicodeString& name, const OLVIService& parent) override {
        return Base::manager().open(name, parent);
    }

protected:
    ~ManagerOperations() = default;
};

} // namespace OLV::EOM::generated
