// A tie over an implementation class of the tests, built from the component's own tie
// template: who deletes the implementation, when, and what the implementation may do while it
// is built.
#include "generated/Ties.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/ModelStore.h"
#include "olv/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace shared_test {
namespace {

using namespace OLV;
using namespace OLV::EOM;

// What the probe saw, kept outside it so that the test can read it after the probe is gone.
struct ProbeRecord {
    bool takeSelfWhileBuilt = false;
    bool failWhileBuilt = false;
    bool sawSelfWhileBuilt = false;
    int destroyed = 0;
    std::string serviceNameAtDestruction;
    std::int64_t instanceIdAtDestruction = 0;
};

ProbeRecord probeRecord;

// A real-real table that records its destruction and can misbehave while it is built.
class ProbeTable final : public RealRealTable {
public:
    ProbeTable(OLVIServiceAccess* serviceAccess,
               const OLVSmartPointer<IEOMObjectManagerInterface>& manager,
               const OLVSmartPointer<IDynamicPersistentObjectInterface>& stored,
               ConstructOption option)
        : RealRealTable(serviceAccess, manager, stored, option) {
        if (probeRecord.takeSelfWhileBuilt)
            probeRecord.sawSelfWhileBuilt = !getSelf().isNull();
        if (probeRecord.failWhileBuilt)
            throwEOMError(42, "the probe refuses to be built");
    }
    ~ProbeTable() override {
        ++probeRecord.destroyed;
        // Calls that reach the whole tie and its kernel base: both are still there.
        probeRecord.serviceNameAtDestruction = getServiceAccess()->getServiceName();
        probeRecord.instanceIdAtDestruction = getServiceAccess()->getInstanceID();
    }
};

struct ProbeTypes : generated::RealRealTableTypes {
    using Object = ProbeTable;
    static constexpr const char* objectServiceName = "OLV.Test:ProbeTable";
};
using ProbeTie = generated::SharedObjectTie<ProbeTypes>;

class TieOwnershipTest : public ::testing::Test {
protected:
    TieOwnershipTest() {
        probeRecord = ProbeRecord();
        model = ModelStore::forKernel(kernel).createModel("");
        stored = ModelStore::createStoredObject(
            model->getRootObject(), UnicodeString(u"Shared::RealRealTable"),
            UnicodeString(u"probe"), PersistenceFW::CAEData::StoredObjectKind::Dynamic);
    }
    ~TieOwnershipTest() override {
        stored.reset();
        model.reset();
        kernel.shutdown();
    }

    // As a create operation does: the new tie handed out with the reference it holds.
    OLVIService makeProbe() {
        return OLVIService::adopt((new ProbeTie(nullptr, {}, stored, Created))->primaryInterface());
    }

    Kernel kernel;
    OLVSmartPointer<IEOMModelInterface> model;
    OLVSmartPointer<IDynamicPersistentObjectInterface> stored;
};

TEST_F(TieOwnershipTest, TheImplementationIsDeletedOnceAndFirst) {
    std::int64_t id = 0;
    {
        const OLVIService probe = makeProbe();
        id = probe->getInstanceID();
        const auto table = narrowTo<IEOMRealRealTableInterface>(probe);
        table->setColumn1Values(ArrayPtr1<double>{1.0, 2.0});
        EXPECT_EQ(table->getColumn1Values(), (ArrayPtr1<double>{1.0, 2.0}));
        EXPECT_EQ(probeRecord.destroyed, 0);
    }
    EXPECT_EQ(probeRecord.destroyed, 1);
    EXPECT_EQ(probeRecord.serviceNameAtDestruction, "OLV.Test:ProbeTable");
    EXPECT_EQ(probeRecord.instanceIdAtDestruction, id);
}

// The implementation may take a reference to its tie while it is built without destroying it.
TEST_F(TieOwnershipTest, ATemporaryReferenceWhileBuiltKeepsTheTie) {
    probeRecord.takeSelfWhileBuilt = true;
    const OLVIService probe = makeProbe();
    EXPECT_TRUE(probeRecord.sawSelfWhileBuilt);
    EXPECT_EQ(probeRecord.destroyed, 0);
    EXPECT_EQ(static_cast<OLVISharedAdapterServiceAccess*>(probe.get())->compareReferenceCount(1),
              0);
}

// A throwing implementation constructor passes its exception on and leaves nothing (the leak
// checker of the sanitizer build sees the rest).
TEST_F(TieOwnershipTest, AThrowingImplementationLeavesNothing) {
    probeRecord.failWhileBuilt = true;
    try {
        makeProbe();
        FAIL() << "the probe was built";
    } catch (const EOMException& e) {
        EXPECT_EQ(e.errorCode, 42);
        EXPECT_STREQ(e.what().c_str(), "the probe refuses to be built");
    }
    EXPECT_EQ(probeRecord.destroyed, 0);
}

} // namespace
} // namespace shared_test
