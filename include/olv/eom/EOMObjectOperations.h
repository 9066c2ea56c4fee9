// EOMObjectOperations: the common object operations of an object tie, forwarded to its
// implementation object. Every object tie of every component is built on it.
//
//   class TableTie : public ..., public EOMObjectOperations<TableTie, ITableInterface, Table>, ... {
//   public:
//       Table* implementationObject() const { return table_.get(); }
//   };
//
// Each forward calls the operation of the same name on the implementation with the caller's
// arguments and returns its result unchanged. The call goes through the implementation's own
// class, so a virtual operation reaches an override and an operation the type declares itself
// (a type's own updateReference, an extended core object's getCoreObject) hides the base one.
#pragma once

#include "olv/eom/ObjectInterfaces.h"

namespace OLV::EOM {

template <class Derived, class Interface, class Implementation> class EOMObjectOperations : public Interface {
public:
#define EOM_STRING_PARAM std::string
#define EOM_OP(position, kind, result, name, params, args)                                         \
    result name params override { return forwardTarget().name args; }
#include "olv/eom/CommonOperations.def"
#undef EOM_OP
#undef EOM_STRING_PARAM

protected:
    ~EOMObjectOperations() = default;

private:
    Implementation& forwardTarget() { return *static_cast<Derived*>(this)->implementationObject(); }
};

} // namespace OLV::EOM
