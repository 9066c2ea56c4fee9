/*
 * Exercises reference counting, weak references, provider lookup and aggregation on the counter
 * objects of TestService.h. The counters are built directly, without a factory, so they start at a
 * count of zero and live as long as the smart pointers made over them. A kernel with a published
 * factory joins in where a lookup has to go past an object's own providers. Two helper classes
 * play the collaborators: one serves a single name, the other returns what the test put into it
 * and records what it was asked.
 */
#include "TestService.h"

#include <gtest/gtest.h>

#include <thread>

namespace OLV::Test {
namespace {

// The object comes back with no reference held: the first smart pointer made over it becomes its
// owner, and the last one to go destroys it. With the flag false, the constructor does not track
// the object.
CounterTie* newCounter(std::atomic<int>* destroyed = nullptr, std::int32_t number = 0) {
    return new CounterTie(nullptr, false, number, destroyed);
}

// The returned pointer holds a reference, so dropping it destroys a tie that nothing else refers
// to.
OLVIService serviceOf(CounterTie* tie) {
    return OLVIService(static_cast<ICounterInterface*>(tie));
}

TEST(ServiceAccess, OneCountForAllInterfacesAndOneDestruction) {
    std::atomic<int> destroyed{0};
    CounterTie* tie = newCounter(&destroyed);
    EXPECT_EQ(tie->referenceCount(), 0);
    {
        const OLVIService service = serviceOf(tie);
        const auto access = narrowTo<OLVIServiceAccess>(service);
        const auto weakSupport = narrowTo<OLVIWeakReferenceSupportInterface>(service);
        // Three smart pointers to different interfaces of one object share one count.
        EXPECT_EQ(tie->referenceCount(), 3);
        // The sign is that of the count minus the argument: with a count of 3, asking about 2
        // gives 1 and about 4 gives -1.
        EXPECT_EQ(access->compareReferenceCount(3), 0);
        EXPECT_EQ(access->compareReferenceCount(2), 1);
        EXPECT_EQ(access->compareReferenceCount(4), -1);
        EXPECT_EQ(access.get(), static_cast<OLVIServiceAccess*>(tie));
        EXPECT_EQ(access->getInstanceID(), weakSupport->getInstanceID());
        EXPECT_EQ(access->getImplementation(), nullptr);

        void* out = nullptr;
        EXPECT_EQ(tie->getInterface(OLVUUID{1, 2}, &out), OLV_INTERFACE_NOT_FOUND);
        OLVResult_24_8 result;
        // This counter has no factory access and so no kernel to ask; the lookup reports that
        // through the result and an empty service instead of raising.
        EXPECT_TRUE(access->getService("OLV.Test.Anything", result).isNull());
        EXPECT_EQ(result.code(), OLV_NO_KERNEL);
    }
    // The pointers of the block are gone, so the object is destroyed and tie must not be used from
    // here on.
    EXPECT_EQ(destroyed, 1);
    // Both temporaries live to the end of the whole expression, so the two ids are compared while
    // both objects exist.
    EXPECT_NE(serviceOf(newCounter())->getInstanceID(), serviceOf(newCounter())->getInstanceID());
}

TEST(WeakReference, HandsOutTheObjectUntilItIsGone) {
    std::atomic<int> destroyed{0};
    CounterTie* tie = newCounter(&destroyed);
    OLVIService strong = serviceOf(tie);
    // A weak reference does not count: with strong and again alive below, the count is 2, not 3.
    const auto weak = tie->getWeakReference();
    {
        const OLVIService again = weak->getService();
        EXPECT_EQ(again->getInstanceID(), strong->getInstanceID());
        EXPECT_EQ(tie->referenceCount(), 2);
        EXPECT_EQ(narrowTo<ICounterInterface>(again)->increment(), 1);
    }
    // again has left its block, so this drops the last reference while weak lives on.
    strong.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak->getService().isNull());
}

// Lets the last release race with lookups through the weak reference. A lookup that wins raises
// the count again, so either thread may end up making the last release, and the object must still
// be destroyed once.
TEST(WeakReference, ConcurrentLastReleaseDestroysOnce) {
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> destroyed{0};
        CounterTie* tie = newCounter(&destroyed);
        OLVIService strong = serviceOf(tie);
        const auto weak = tie->getWeakReference();
        std::atomic<bool> go{false};
        // Waits for go so that its lookups overlap the reset. The second loop ends when weak
        // answers null, which needs strong and the loop's own temporaries to be gone.
        std::thread locker([&] {
            while (!go) {
            }
            while (!weak->getService().isNull()) {
            }
        });
        go = true;
        strong.reset();
        locker.join();
        // Checked after the join, because the locker may be the thread that destroys the counter.
        ASSERT_EQ(destroyed, 1);
    }
}

// A provider with a reference count of its own that serves one name with one object.
class TestProvider final : public OLVIServiceProviderInterface {
public:
    TestProvider(std::string name, OLVIService service)
        : name_(std::move(name)), service_(std::move(service)) {}
    void addReference() override { ++references_; }
    // The test for zero uses the value this decrement gave, not a second read of the count, so of
    // several concurrent releases just one deletes the object.
    void releaseReference(std::int32_t& remaining) override {
        remaining = --references_;
        if (remaining == 0)
            delete this;
    }
    // Hands out the pointer without adding a reference, as CounterTie does, and leaves out
    // untouched when the identifier is unknown.
    std::int32_t getInterface(const OLVUUID& id, void** out) override {
        if (id != OLVIServiceInterface::iid && id != OLVIServiceProviderInterface::iid)
            return OLV_INTERFACE_NOT_FOUND;
        *out = static_cast<OLVIServiceProviderInterface*>(this);
        return OLV_INTERFACE_FOUND;
    }
    std::string getServiceName() override { return "OLV.Test:Provider"; }
    std::int64_t getInstanceID() override { return 0; }
    // A name it does not serve gives an empty service and leaves the result as it was; a match
    // resets the result.
    OLVIService getService(const std::string& name, const std::string&,
                           OLVResult_24_8& result) override {
        if (name != name_)
            return OLVIService();
        result = OLVResult_24_8();
        return service_;
    }

private:
    std::atomic<std::int32_t> references_{0};
    const std::string name_;
    const OLVIService service_;
};

// Both providers serve the same name, with counters numbered 10 and 20; the one added later
// answers, hence 20. The counter name is served by neither, so those lookups go on to the kernel.
TEST(ServiceAccess, ProvidersLatestFirstThenTheKernelInThreeForms) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    // The pointer is not kept because the constructor publishes the factory.
    new CounterFactory(publisher, counterServiceName, 1);
    OLVResult_24_8 result;
    const auto access = narrowTo<OLVIServiceAccess>(kernel.getService(counterServiceName, result));
    access->addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface>(
        new TestProvider("OLV.Test.Provided", serviceOf(newCounter(nullptr, 10)))));
    access->addNewProvider(OLVSmartPointer<OLVIServiceProviderInterface>(
        new TestProvider("OLV.Test.Provided", serviceOf(newCounter(nullptr, 20)))));
    EXPECT_EQ(narrowTo<ICounterInterface>(access->getService("OLV.Test.Provided", result))
                  ->factoryNumber(),
              20);

    // Discards the requests recorded so far, so that the three calls below are the whole record.
    KernelRecords::reset();
    EXPECT_FALSE(access->getService(counterServiceName, result).isNull());
    EXPECT_FALSE(access->getService(counterServiceName, "", result).isNull());
    EXPECT_FALSE(access->getService(counterServiceName, "x=1").isNull());
    const auto requests = KernelRecords::serviceRequests();
    ASSERT_EQ(requests.size(), 3u);
    // Absent, empty and given options stay distinct in the records.
    EXPECT_EQ(requests[0].options, std::nullopt);
    EXPECT_EQ(requests[1].options, std::optional<std::string>(""));
    EXPECT_EQ(requests[2].options, std::optional<std::string>("x=1"));
    EXPECT_EQ(requests[2].name, counterServiceName);

    EXPECT_FALSE(access->getOLVIServiceProvider().isNull());
    EXPECT_EQ(access->getOLVIServicePublisher(), publisher);
    EXPECT_FALSE(access->getOLVIServiceFactory().isNull());
    EXPECT_EQ(access->getFactoryAccess()->getKernel(), &kernel);
}

class TestAggregates : public OLVServiceAggregates_24_8 {
public:
    OLVResult_24_8 getAggregatedInterface(const OLVUUID&, const std::string& context,
                                          OLVIService& service, AggregationType& type,
                                          OLVUUIDSequence&) override {
        // The count lets the test see when the base class answers without delegating.
        ++asked;
        askedContext = context;
        service = offered;
        type = AggregationType::Own;
        return answer;
    }
    void reportAggregationError(const OLVResult_24_8& result) override {
        reported.push_back(result);
    }

    OLVIService offered;
    OLVResult_24_8 answer;
    int asked = 0;
    std::string askedContext;
    std::vector<OLVResult_24_8> reported;
};

// The steps build on one another: the context, the offered service and the answer set in one step
// still hold in the next, so their order matters.
TEST(Aggregates, DelegatedLookupKeepsTheAggregateAlive) {
    CounterTie* self = newCounter();
    const OLVIService selfService = serviceOf(self);
    CounterTie* part = newCounter();
    {
        TestAggregates aggregates;
        aggregates.offered = serviceOf(part);
        void* out = nullptr;
        // Without an aggregation context the lookup fails before the aggregate is asked.
        EXPECT_EQ(aggregates.getInterface(ICounterInterface::iid, &out, selfService),
                  OLV_INTERFACE_NOT_FOUND);
        EXPECT_EQ(aggregates.asked, 0);

        aggregates.setAggregationContext("geometry");
        EXPECT_EQ(aggregates.getAggregationContext(), "geometry");
        EXPECT_EQ(aggregates.getInterface(ICounterInterface::iid, &out, selfService),
                  OLV_INTERFACE_FOUND);
        // Repeated so that the count check below proves the part is kept once and not once per
        // lookup.
        EXPECT_EQ(aggregates.getInterface(ICounterInterface::iid, &out, selfService),
                  OLV_INTERFACE_FOUND);
        EXPECT_EQ(out, static_cast<ICounterInterface*>(part));
        EXPECT_EQ(aggregates.askedContext, "geometry");
        // Drops the test's own reference, so the one that remains belongs to the aggregates.
        aggregates.offered.reset();
        EXPECT_EQ(part->referenceCount(), 1); // kept once by the aggregates
        EXPECT_EQ(aggregates.getInterface(OLVUUID{9, 9}, &out, selfService),
                  OLV_INTERFACE_NOT_FOUND);

        // The asking object is not accepted as its own aggregate, although it does implement the
        // interface.
        aggregates.offered = selfService;
        EXPECT_EQ(aggregates.getInterface(ICounterInterface::iid, &out, selfService),
                  OLV_INTERFACE_NOT_FOUND);

        // The error code decides even though a service is offered, and it is reported once.
        aggregates.answer = OLVResult_24_8(77, "no aggregate");
        EXPECT_EQ(aggregates.getInterface(ICounterInterface::iid, &out, selfService),
                  OLV_INTERFACE_NOT_FOUND);
        ASSERT_EQ(aggregates.reported.size(), 1u);
        EXPECT_EQ(aggregates.reported[0].code(), 77);
    }
    // A new object has no context, so the null output pointer is not written through.
    EXPECT_TRUE(OLVServiceAggregates_24_8().getInterface(ICounterInterface::iid, nullptr,
                                                         selfService) == OLV_INTERFACE_NOT_FOUND);
}

} // namespace
} // namespace OLV::Test
