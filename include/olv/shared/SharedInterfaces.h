// The typed interfaces of the SharedAdapter component: its four object interfaces (the common
// object operations, then each type's own from its .def table), their manager interfaces, and
// the component's service-access interface with its create operations.
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/ArrayPtr1.h"
#include "olv/kernel/ServiceAccess.h"

#include <array>
#include <cstdint>
#include <string>

namespace OLV::EOM {

// The kind of a generalized point, stored as its "Type".
enum PointType : std::int32_t {
    // An integer attribute that was never written reads as 0, so a point without a stored type
    // comes out as this value. The numbers go into stored data, so a new kind needs a new number
    // and the existing ones must keep theirs.
    POINT_TYPE_UNKNOWN = 0,
    POINT_TYPE_VERTEX = 1,
    POINT_TYPE_NODEID = 2,
    POINT_TYPE_COORDINATES = 3,
    POINT_TYPE_AUTOLOCATE = 4,
};

using PointCoordinates = std::array<FloatValue, 3>;

// Declared ahead of its definition so that Profile1DSequence can already be named in the interface
// classes that follow.
class IEOMProfile1DInterface;
using Profile1DSequence = OLVSequence<OLVSmartPointer<IEOMProfile1DInterface>>;

// This macro and SHARED_OP must both be defined before the first .def table is included. They are
// undefined after the last one, so another header can give the same tables a different expansion.
#define SHARED_STRING_PARAM std::string
// Turns one table row into a pure virtual method. Here `position` and `args` are dropped, and
// `params` must bring its own parentheses: a row (30, bool, ready, (), ()) becomes `virtual bool
// ready () = 0;`. The order of the rows, not the position number, decides the order of the
// methods.
#define SHARED_OP(position, result, name, params, args) virtual result name params = 0;

// The table's methods follow the inherited ones in row order. A row inserted in the middle moves
// the methods after it, so callers and implementers must then be rebuilt together.
class IEOMGeneralizedPointInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0x459fa93a99d83488, 0xb2420cb7c8751805};
    static constexpr const char* iname = "OLV.EOM.IEOMGeneralizedPoint";
#include "olv/shared/GeneralizedPointOperations.def"
protected:
    // Protected, so a holder of an interface pointer cannot delete the object through it; lifetime
    // is left to the references that OLVSmartPointer holds.
    ~IEOMGeneralizedPointInterface() = default;
};

class IEOMProfile1DInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0x86a6da650bb6395d, 0xbdbaf855e3a11323};
    static constexpr const char* iname = "OLV.EOM.IEOMProfile1D";
#include "olv/shared/Profile1DOperations.def"
protected:
    ~IEOMProfile1DInterface() = default;
};

// Unlike the other three object interfaces, this one builds on IEOMExtendedCoreObjectInterface, so
// its own operations come after that interface's methods.
class IEOMProfile1DContainerInterface : public IEOMExtendedCoreObjectInterface {
public:
    static constexpr OLVUUID iid{0x1a9c092557f43dc4, 0xbe7f86ba0d3beae6};
    static constexpr const char* iname = "OLV.EOM.IEOMProfile1DContainer";
#include "olv/shared/Profile1DContainerOperations.def"
protected:
    ~IEOMProfile1DContainerInterface() = default;
};

class IEOMRealRealTableInterface : public IEOMDynamicObjectInterface {
public:
    static constexpr OLVUUID iid{0xed8063d0b6c63729, 0x9f050534a316e0f5};
    static constexpr const char* iname = "OLV.EOM.IEOMRealRealTable";
#include "olv/shared/RealRealTableOperations.def"
protected:
    ~IEOMRealRealTableInterface() = default;
};

#undef SHARED_OP
#undef SHARED_STRING_PARAM

// Positions 20 to 22 of a manager interface: the typed create, wrap and open.
template <class ObjectInterface> class IEOMTypedManagerOperations : public IEOMObjectManagerInterface {
public:
    using Object = ObjectInterface;

    virtual OLVSmartPointer<ObjectInterface> create(const UnicodeString& name, const OLVIService& parent) = 0;
    // The parameter is an untyped handle, so the compiler accepts any service here; whether it is
    // a stored object can only be found out at run time.
    virtual OLVSmartPointer<ObjectInterface> wrap(const OLVIService& stored) = 0;
    virtual OLVSmartPointer<ObjectInterface> open(const UnicodeString& name, const OLVIService& parent) = 0;

protected:
    ~IEOMTypedManagerOperations() = default;
};

// Adds no operations to the template; it gives this instantiation its own identifier and name, so
// that it can be told apart from the other managers.
class IEOMGeneralizedPointManagerInterface : public IEOMTypedManagerOperations<IEOMGeneralizedPointInterface> {
public:
    static constexpr OLVUUID iid{0x5dbb8a4dd05a33a6, 0xbc4204a1455683d2};
    static constexpr const char* iname = "OLV.EOM.IEOMGeneralizedPointManager";

protected:
    ~IEOMGeneralizedPointManagerInterface() = default;
};

class IEOMProfile1DManagerInterface : public IEOMTypedManagerOperations<IEOMProfile1DInterface> {
public:
    static constexpr OLVUUID iid{0xa1e36595aa30368c, 0x90c214f449085aa8};
    static constexpr const char* iname = "OLV.EOM.IEOMProfile1DManager";

protected:
    ~IEOMProfile1DManagerInterface() = default;
};

class IEOMProfile1DContainerManagerInterface : public IEOMTypedManagerOperations<IEOMProfile1DContainerInterface> {
public:
    static constexpr OLVUUID iid{0xe01c75ef3b9734a4, 0xbcde031ad3ad540a};
    static constexpr const char* iname = "OLV.EOM.IEOMProfile1DContainerManager";

protected:
    ~IEOMProfile1DContainerManagerInterface() = default;
};

class IEOMRealRealTableManagerInterface : public IEOMTypedManagerOperations<IEOMRealRealTableInterface> {
public:
    static constexpr OLVUUID iid{0x945de4d4b15a3a0b, 0xabd9bd0a8c9c2c54};
    static constexpr const char* iname = "OLV.EOM.IEOMRealRealTableManager";

protected:
    ~IEOMRealRealTableManagerInterface() = default;
};

// The component's service-access interface: positions 17 to 25 after OLVIServiceAccess. Every
// create operation returns the new service object as an untyped handle holding one reference.
class OLVISharedAdapterServiceAccess : public OLVIServiceAccess {
public:
    static constexpr OLVUUID iid{0x6e1a3c5b7d924f08, 0xb9d2e4f6a1c3057e};
    static constexpr const char* iname = "OLV.EOM.OLVISharedAdapterServiceAccess";

    using Factory = OLVSmartPointer<IEOMObjectFactoryInterface>;
    using Manager = OLVSmartPointer<IEOMObjectManagerInterface>;
    using Stored = OLVSmartPointer<IDynamicPersistentObjectInterface>;

    // Position 17. The four pairs of manager and object operations take 18 to 25 in the order
    // below, so createProfile1D, for example, is at 23; reordering these lines breaks that
    // numbering.
    virtual void setAggregationContext(std::string context) = 0;
    virtual OLVIService createGeneralizedPointManager(const Factory& factory) = 0;
    // Needs a manager, so the matching manager has to exist first. The parameter has the common
    // manager type, so a manager of another object type compiles here as well.
    virtual OLVIService createGeneralizedPoint(const Manager& manager, const Stored& stored, ConstructOption option) = 0;
    virtual OLVIService createProfile1DContainerManager(const Factory& factory) = 0;
    virtual OLVIService createProfile1DContainer(const Manager& manager, const Stored& stored, ConstructOption option) = 0;
    virtual OLVIService createProfile1DManager(const Factory& factory) = 0;
    virtual OLVIService createProfile1D(const Manager& manager, const Stored& stored, ConstructOption option) = 0;
    virtual OLVIService createRealRealTableManager(const Factory& factory) = 0;
    virtual OLVIService createRealRealTable(const Manager& manager, const Stored& stored, ConstructOption option) = 0;

protected:
    ~OLVISharedAdapterServiceAccess() = default;
};

} // namespace OLV::EOM
