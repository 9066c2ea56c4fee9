// The binary contract of the component's interfaces: every operation at its table position.
//
// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 plus the byte offset
// of its entry in the virtual table, and an adjustment that is 0 along the primary base chain.
// A virtual destructor counts as one position and takes two entries.
#include "SharedAdapterFactory.h"
#include "olv/kernel/ServiceAccess.h"
#include "olv/shared/SharedInterfaces.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace shared_test {
namespace {

using namespace OLV;
using namespace OLV::EOM;
using Framework::OLVIObjectCleanupInterface;
using Framework::Scripting::OLVITypeProviderInterface;

// The vtable entry of a virtual member function, or -1 for anything else.
template <class M> std::ptrdiff_t slotOf(M member) {
    // The copy into two words below is valid only if the pointer to member has exactly that size,
    // hence the check at compile time.
    static_assert(std::is_member_function_pointer_v<M> && sizeof(M) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    // An even first word means a function that is not virtual. A nonzero second word means that
    // the object pointer must be shifted, so the entry lies in the table of a base outside the
    // primary chain.
    if ((words[0] & 1) == 0 || words[1] != 0)
        return -1;
    // With 8-byte pointers, entry 5 lies at byte offset 40 and is stored as 41, and (41 - 1) / 8
    // gives 5 again.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The entry of `member` in the table of interface I, inherited or declared there.
template <class I, class R, class C, class... A> std::ptrdiff_t slotIn(R (C::*member)(A...)) {
    R (I::*inI)(A...) = member;
    return slotOf(inI);
}

// The types are deduced from &I::member, so the name must not be overloaded and the operation must
// not be const. Overloads go through EXPECT_OVERLOAD_SLOT.
#define EXPECT_SLOT(I, member, slot) EXPECT_EQ(slotIn<I>(&I::member), slot) << #I "::" #member
// F is a whole function type such as void(int), which makes F I::* a pointer to a member function.
template <class F, class I> using MemberOf = F I::*;
// The static_cast picks the one overload whose signature is exactly type. It also converts an
// inherited member to I, as slotIn does.
#define EXPECT_OVERLOAD_SLOT(I, type, member, slot)                                                \
    EXPECT_EQ(slotOf(static_cast<MemberOf<type, I>>(&I::member)), slot) << #I "::" #member " " #type

// Interfaces carry no data and no virtual destructor: positions are the whole contract.
template <class I> void expectPureInterface() {
    // An object the size of one pointer has room for a single virtual table pointer, which rules
    // out both data members and a second polymorphic base.
    EXPECT_EQ(sizeof(I), sizeof(void*)) << I::iname;
    EXPECT_FALSE(std::has_virtual_destructor_v<I>) << I::iname;
}

// These five operations open the table of each interface checked here, so an interface's own
// operations start at 5. The size and destructor checks run along with them.
template <class I> void expectServiceOperations() {
    EXPECT_SLOT(I, addReference, 0);
    EXPECT_SLOT(I, releaseReference, 1);
    EXPECT_SLOT(I, getInterface, 2);
    EXPECT_SLOT(I, getServiceName, 3);
    EXPECT_SLOT(I, getInstanceID, 4);
    expectPureInterface<I>();
}

// The three getService overloads differ only in their parameters, and their order in the table
// matters as much as their signatures: swapping two would send callers to the wrong one.
template <class I> void expectServiceAccessOperations() {
    expectServiceOperations<I>();
    EXPECT_OVERLOAD_SLOT(I, OLVIService(const std::string&, OLVResult_24_8&), getService, 5);
    EXPECT_OVERLOAD_SLOT(I, OLVIService(const std::string&, const std::string&, OLVResult_24_8&),
                         getService, 6);
    EXPECT_OVERLOAD_SLOT(I, OLVIService(const std::string&, const std::string&), getService, 7);
    EXPECT_SLOT(I, getOLVIService, 8);
    EXPECT_SLOT(I, getOLVIServiceProvider, 9);
    EXPECT_SLOT(I, getOLVIServicePublisher, 10);
    EXPECT_SLOT(I, getOLVIServiceFactory, 11);
    EXPECT_SLOT(I, getFactoryAccess, 12);
    EXPECT_SLOT(I, getImplementation, 13);
    EXPECT_SLOT(I, addNewProvider, 14);
    EXPECT_SLOT(I, compareReferenceCount, 15);
    EXPECT_SLOT(I, trackObject, 16);
}

TEST(SharedInterfaceLayout, ServiceAccessInterfaces) {
    expectServiceOperations<OLVIServiceInterface>();
    expectServiceAccessOperations<OLVIServiceAccess>();
    expectServiceAccessOperations<OLVISharedAdapterServiceAccess>();
    using A = OLVISharedAdapterServiceAccess;
    // The component's own operations follow directly after the inherited entries 0 to 16, so an
    // operation added to the base interface would shift all of these.
    EXPECT_SLOT(A, setAggregationContext, 17);
    EXPECT_SLOT(A, createGeneralizedPointManager, 18);
    EXPECT_SLOT(A, createGeneralizedPoint, 19);
    EXPECT_SLOT(A, createProfile1DContainerManager, 20);
    EXPECT_SLOT(A, createProfile1DContainer, 21);
    EXPECT_SLOT(A, createProfile1DManager, 22);
    EXPECT_SLOT(A, createProfile1D, 23);
    EXPECT_SLOT(A, createRealRealTableManager, 24);
    EXPECT_SLOT(A, createRealRealTable, 25);

    expectServiceOperations<OLVIWeakReferenceSupportInterface>();
    EXPECT_SLOT(OLVIWeakReferenceSupportInterface, getWeakReference, 5);
}

TEST(SharedInterfaceLayout, ServiceInformationTypeProviderObjectServiceAndCleanup) {
    using S = OLVIServiceInfoInterface;
    // Each interface in this test extends the five service operations separately. The same
    // position, such as 5, therefore means a different operation in each table.
    expectServiceOperations<S>();
    EXPECT_SLOT(S, getServiceInfo, 5);
    EXPECT_SLOT(S, getMajorVersion, 6);
    EXPECT_SLOT(S, getMinorVersion, 7);
    EXPECT_SLOT(S, getBuildNumber, 8);
    EXPECT_SLOT(S, getKernelMajorVersion, 9);
    EXPECT_SLOT(S, getKernelMinorVersion, 10);
    EXPECT_SLOT(S, getBuildDate, 11);
    EXPECT_SLOT(S, getBuildTime, 12);
    EXPECT_SLOT(S, getPlatform, 13);
    EXPECT_SLOT(S, getComponentName, 14);

    expectServiceOperations<OLVITypeProviderInterface>();
    EXPECT_SLOT(OLVITypeProviderInterface, getTypes, 5);

    using O = IEOMObjectServiceInterface;
    expectServiceOperations<O>();
    EXPECT_SLOT(O, setFallbackFactory, 5);
    EXPECT_SLOT(O, getAdaptedTypes, 6);
    EXPECT_SLOT(O, getManager, 7);
    EXPECT_SLOT(O, setDebug, 8);
    EXPECT_SLOT(O, getDebug, 9);

    expectServiceOperations<OLVIObjectCleanupInterface>();
    EXPECT_SLOT(OLVIObjectCleanupInterface, cleanup, 5);
}

// The factory: position 8 is the virtual destructor (entries 8 and 9), so positions 9 and 10
// take entries 10 and 11.
template <class F> void expectFactoryOperations() {
    // The first five are repeated instead of calling expectServiceOperations, because that also
    // runs expectPureInterface, which fails for a type with a virtual destructor.
    EXPECT_SLOT(F, addReference, 0);
    EXPECT_SLOT(F, releaseReference, 1);
    EXPECT_SLOT(F, getInterface, 2);
    EXPECT_SLOT(F, getServiceName, 3);
    EXPECT_SLOT(F, getInstanceID, 4);
    EXPECT_SLOT(F, getServiceInstance, 5);
    EXPECT_SLOT(F, orphanFactory, 6);
    EXPECT_SLOT(F, checkServiceUnpublish, 7);
    // C++ does not allow taking the address of a destructor, so its entries cannot be read
    // directly. Its presence here and the jump from 7 to 10 stand in for that.
    EXPECT_TRUE(std::has_virtual_destructor_v<F>);
    EXPECT_SLOT(F, createServiceAccess, 10);
    EXPECT_SLOT(F, getVersion, 11);
}

TEST(SharedInterfaceLayout, ServiceFactory) {
    // The plain interface has no virtual destructor and passes the pure checks. The two classes
    // below must keep the same leading entries, also where they override them.
    expectServiceOperations<OLVIServiceFactoryInterface>();
    expectFactoryOperations<OLVFactory_24_8>();
    expectFactoryOperations<generated::SharedAdapterFactory>();
}

#define EOM_STRING_PARAM std::string
#define EOM_OP(position, kind, result, name, params, args)                                         \
    EXPECT_EQ(slotOf(static_cast<result(I::*) params>(&I::name)), position)                        \
        << I::iname << "::" #name;
#define SHARED_STRING_PARAM std::string
// Does the same as EOM_OP for entries that carry no kind.
#define SHARED_OP(position, result, name, params, args)                                            \
    EXPECT_EQ(slotOf(static_cast<result(I::*) params>(&I::name)), position)                        \
        << I::iname << "::" #name;

// The includes sit inside function templates, so one list of operations can be checked against any
// interface that inherits it.
template <class I> void expectRepairOperations() {
#include "olv/eom/RepairOperations.def"
}
template <class I> void expectDependencyOperations() {
#include "olv/eom/DependencyOperations.def"
}
template <class I> void expectObjectOperations() {
#include "olv/eom/ObjectOperations.def"
}
template <class I> void expectDynamicObjectOperations() {
#include "olv/eom/DynamicObjectOperations.def"
}

// Positions 0 to 134, the same in every object interface.
template <class I> void expectCommonOperations() {
    // Also applies the pure interface checks, so callers need not repeat them.
    expectServiceOperations<I>();
    expectRepairOperations<I>();
    expectDependencyOperations<I>();
    expectObjectOperations<I>();
    expectDynamicObjectOperations<I>();
}

// The lower interfaces are checked just for the groups named here, and the dynamic object and
// extended core object interfaces for the full set. A shift low in the chain is thus reported
// under the interface where it starts as well as in the object types built on it.
TEST(SharedInterfaceLayout, CommonObjectOperationsOfTheBaseInterfaces) {
    expectServiceOperations<PersistenceFW::DbRepair::IObjectRepairInterface>();
    expectRepairOperations<PersistenceFW::DbRepair::IObjectRepairInterface>();
    expectRepairOperations<IEOMDependenciesInterface>();
    expectDependencyOperations<IEOMDependenciesInterface>();
    expectRepairOperations<IEOMObjectInterface>();
    expectDependencyOperations<IEOMObjectInterface>();
    expectObjectOperations<IEOMObjectInterface>();
    expectCommonOperations<IEOMDynamicObjectInterface>();
    expectCommonOperations<IEOMExtendedCoreObjectInterface>();
}

TEST(SharedInterfaceLayout, GeneralizedPoint) {
    using I = IEOMGeneralizedPointInterface;
    expectCommonOperations<I>();
#include "olv/shared/GeneralizedPointOperations.def"
}

TEST(SharedInterfaceLayout, Profile1D) {
    using I = IEOMProfile1DInterface;
    expectCommonOperations<I>();
#include "olv/shared/Profile1DOperations.def"
}

TEST(SharedInterfaceLayout, Profile1DContainer) {
    using I = IEOMProfile1DContainerInterface;
    expectCommonOperations<I>();
#include "olv/shared/Profile1DContainerOperations.def"
}

TEST(SharedInterfaceLayout, RealRealTable) {
    using I = IEOMRealRealTableInterface;
    expectCommonOperations<I>();
#include "olv/shared/RealRealTableOperations.def"
}

#undef SHARED_OP
#undef SHARED_STRING_PARAM
#undef EOM_OP
#undef EOM_STRING_PARAM

// create, wrap and open at 20 to 22 are separate entries from createObject, wrapObject and
// openObject at 12 to 14, so the two groups must not be merged or swapped. The result type is
// deduced by slotIn, so it may differ from manager to manager.
template <class M> void expectManagerOperations() {
    expectServiceOperations<M>();
    EXPECT_SLOT(M, registerExtensionFactory, 5);
    EXPECT_SLOT(M, removeExtensionFactory, 6);
    EXPECT_SLOT(M, getExtensionFactory, 7);
    EXPECT_SLOT(M, getObjectTypeName, 8);
    EXPECT_SLOT(M, getManagerInterfaceName, 9);
    EXPECT_SLOT(M, getObjectInterfaceName, 10);
    EXPECT_SLOT(M, getObjectFactory, 11);
    EXPECT_SLOT(M, createObject, 12);
    EXPECT_SLOT(M, wrapObject, 13);
    EXPECT_SLOT(M, openObject, 14);
    EXPECT_SLOT(M, setDebug, 15);
    EXPECT_SLOT(M, getDebug, 16);
    EXPECT_SLOT(M, getUseProxyCache, 17);
    EXPECT_SLOT(M, getModelCache, 18);
    EXPECT_SLOT(M, setModelCache, 19);
    EXPECT_SLOT(M, create, 20);
    EXPECT_SLOT(M, wrap, 21);
    EXPECT_SLOT(M, open, 22);
}

// One template serves the four managers, which holds them to identical positions: a new operation
// in only one of them has to come after entry 22.
TEST(SharedInterfaceLayout, ManagerInterfaces) {
    expectManagerOperations<IEOMGeneralizedPointManagerInterface>();
    expectManagerOperations<IEOMProfile1DManagerInterface>();
    expectManagerOperations<IEOMProfile1DContainerManagerInterface>();
    expectManagerOperations<IEOMRealRealTableManagerInterface>();
}

} // namespace
} // namespace shared_test
