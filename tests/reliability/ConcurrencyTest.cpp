// Eight threads at once on one kernel: version facts, first-use caches, shared ties and a model
// each. Built with -DOLV_SANITIZE=thread this suite is the ThreadSanitizer run; everywhere it
// checks that the answers agree and that every object made is destroyed once.
#include "olv/eom/ModelStore.h"
#include "olv/eom/StoreAccess.h"
#include "olv/eom/core/CoreVocabulary.h"
#include "olv/eom/core/ModelServiceInterface.h"
#include "olv/kernel/Kernel.h"
#include "olv/shared/SharedInterfaces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace reliability_test {
namespace {

using namespace OLV;
using namespace OLV::EOM;
using Framework::Scripting::OLVITypeProviderInterface;

// Loads one kernel from several threads and compares values, reference counts and live objects
// afterwards. Most tests go through Crowd, which starts its workers together, gathers their
// complaints under a lock and reports them after the join. workOnOwnModel is the shared workload:
// it writes, saves, closes and reopens a model whose values identify its thread. Threads share the
// kernel but use separate files, except where shared handles are the subject. Handles must be
// released before live objects are counted and before the fixture shuts the kernel down.
constexpr int threadCount = 8;
constexpr const char* component = "SharedAdapter_10_0";
constexpr const char* serviceName = "OLV.EOM.SharedAdapter";
// The object service, the point and the point manager are all expected to report a list of this
// length, so a change to the list has to be matched here.
constexpr std::size_t typeListSize = 57;

using CompInfo = std::string (*)(std::string);

// Owns its folder for the fixture's lifetime. Copying is deleted because two owners would both
// remove the same folder.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "olv-concurrency-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so afterwards pattern holds the
        // real folder name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor, which would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Turns an empty handle into an exception carrying the kernel's reason, so callers can narrow the
// result without testing it. In a worker, Crowd catches that exception and reports it.
OLVIService serviceNamed(Kernel& kernel, const std::string& name) {
    OLVResult_24_8 result;
    OLVIService service = kernel.getService(name, result);
    if (service.isNull())
        throw std::runtime_error("service " + name + " unavailable: " + result.toString(0, 1));
    return service;
}

// The count of references an object holds, read through its service access (which adds one
// for the question and gives it back).
std::int32_t referencesOf(const OLVIService& service) {
    // The count is found by search, as the access only compares. If four references exist
    // including this one, count climbs from 1 to 4, the comparison stops being positive, and 3 is
    // returned. The answer means something only while no other thread takes or drops references.
    const auto access = narrowTo<OLVIServiceAccess>(service);
    std::int32_t count = 1;
    while (access->compareReferenceCount(count) > 0)
        ++count;
    return count - 1;
}

// The sequence is local to the call, so threads asking the same holder share the holder but not
// the result.
std::size_t typeCountOf(const OLVIService& holder) {
    OLVSequence<OLVTypeCode_24_8> types;
    narrowTo<OLVITypeProviderInterface>(holder)->getTypes(types);
    return types.size();
}

// Runs `work(i)` on eight threads released together; failures are collected and reported on the
// test's thread, since GoogleTest's assertions are not meant for the workers.
class Crowd {
public:
    void run(const std::function<void(int)>& work) {
        // The latch count must equal the number of workers: with fewer arrivals the start would
        // never be released. The latch and `work` are captured by reference, which holds because
        // every thread is joined before this method returns.
        std::latch start(threadCount);
        std::vector<std::thread> threads;
        // The index is captured by value, since the loop variable moves on while the workers run.
        for (int i = 0; i < threadCount; ++i)
            threads.emplace_back([&, i] {
                // No worker proceeds until the last has arrived, which makes their first calls
                // overlap instead of following thread creation order.
                start.arrive_and_wait();
                // An exception leaving a thread function would terminate the process. Here it
                // becomes a recorded failure, and the rest of that worker's work is skipped.
                try {
                    work(i);
                } catch (const OLVException_24& e) {
                    fail(i, e.what());
                } catch (const std::exception& e) {
                    fail(i, e.what());
                }
            });
        for (std::thread& t : threads)
            t.join();
        // No lock is needed here, because the joins have ended all the writers.
        for (const std::string& failure : failures_)
            ADD_FAILURE() << failure;
    }
    // Records a failure without stopping the worker. The lock is taken only on failure, so passing
    // checks add no synchronisation that could hide a race between the threads.
    void expect(bool ok, int thread, const std::string& what) {
        if (!ok)
            fail(thread, what);
    }

private:
    void fail(int thread, const std::string& what) {
        std::lock_guard lock(mutex_);
        failures_.push_back("thread " + std::to_string(thread) + ": " + what);
    }
    std::mutex mutex_;
    std::vector<std::string> failures_;
};

class ConcurrencyTest : public ::testing::Test {
protected:
    ConcurrencyTest() { kernel.emplace(); }
    ~ConcurrencyTest() override {
        // The kernel is shut down and destroyed here, before the members go, so its files are no
        // longer in use when the folder is removed.
        if (kernel) {
            kernel->shutdown();
            kernel.reset();
        }
    }
    // The component's live objects once everything handed out is gone.
    std::int64_t liveObjects() const { return kernel->liveObjectCount(component); }

    // Declared before the kernel and therefore destroyed after it.
    TempFolder folder;
    std::optional<Kernel> kernel;
    Crowd crowd;
};

// One model per thread, made through the object types: every value set reads back, saves and
// reopens the same.
void workOnOwnModel(Kernel& kernel, Crowd& crowd, int i, const std::string& path) {
    // Services and managers are fetched anew in each call, so concurrent callers also meet in the
    // kernel's lookup and in getManager.
    auto objects = narrowTo<IEOMObjectServiceInterface>(serviceNamed(kernel, serviceName));
    auto models = narrowTo<IEOMModelServiceInterface>(serviceNamed(kernel, Core::coreServiceName));
    auto points = narrowTo<IEOMGeneralizedPointManagerInterface>(
        objects->getManager(UnicodeString(u"Shared::GeneralizedPoint")));
    auto profiles = narrowTo<IEOMProfile1DManagerInterface>(
        objects->getManager(UnicodeString(u"Shared::Profile1D")));
    auto tables = narrowTo<IEOMRealRealTableManagerInterface>(
        objects->getManager(UnicodeString(u"Shared::RealRealTable")));
    auto containers = narrowTo<IEOMProfile1DContainerManagerInterface>(
        objects->getManager(UnicodeString(u"Shared::Profile1DContainer")));
    // Keeps the threads' values apart: thread 3 stores 3005 for n = 5. As n stays below 20, no two
    // threads share a coordinate value, and a mix-up between models shows as a wrong number.
    const double mark = 1000.0 * i;
    {
        // The enclosing block drops the first session's handles, so the later checks use only what
        // the reopened model gives.
        auto model = models->createModel(path);
        const OLVIService root = asService(model->getRootObject());
        for (int n = 0; n < 20; ++n) {
            const UnicodeString name = UnicodeString::fromUTF8("P" + std::to_string(n));
            auto point = points->create(name, root);
            point->setPointWithCoordinates(
                {FloatValue{1, mark + n}, FloatValue{2, 0.5}, FloatValue{3, -1.0}});
            crowd.expect(point->getCoordinates()[0].realPart == mark + n, i, "point coordinates");
            auto profile = profiles->create(name, root);
            profile->setDescription(UnicodeString::fromUTF8("thread " + std::to_string(i)));
            // n serves as the annotation's index too, so index 0 is covered.
            profile->addEdgeAnnotation(UnicodeString(u"edge"), static_cast<unsigned>(n));
            crowd.expect(profile->getEdgeAnnotation(static_cast<unsigned>(n)) ==
                             UnicodeString(u"edge"),
                         i, "edge annotation");
            auto table = tables->create(name, root);
            // The third value carries n, and it is the one compared after reopening. The first two
            // are the same for every table of this thread.
            table->setColumn1Values(ArrayPtr1<double>{mark, mark + 1, mark + n});
            table->addColumn2Value(mark);
            crowd.expect(table->getColumn1Values().size() == 3, i, "table column");
        }
        auto container = containers->create(UnicodeString(u"C"), root);
        model->save();
        models->closeModel(model);
    }
    auto reopened = models->openModel(path);
    const OLVIService root = asService(reopened->getRootObject());
    // The names are rebuilt from n, so each object is looked up by name and compared with the
    // value computed for it, not with a remembered one.
    for (int n = 0; n < 20; ++n) {
        const UnicodeString name = UnicodeString::fromUTF8("P" + std::to_string(n));
        crowd.expect(points->open(name, root)->getCoordinates()[0].realPart == mark + n, i,
                     "reopened point");
        crowd.expect(profiles->open(name, root)->getDescription() ==
                         UnicodeString::fromUTF8("thread " + std::to_string(i)),
                     i, "reopened profile");
        crowd.expect(tables->open(name, root)->getColumn1Values()[2] == mark + n, i,
                     "reopened table");
    }
    models->closeModel(reopened);
}

// The component is loaded but nothing of it used yet: the threads' first calls fill its
// descriptors, type-code caches, managers and the core's registries together.
TEST_F(ConcurrencyTest, FirstUsesOnEightThreadsAgree) {
    kernel->loadComponent(component);
    // The cast must match the exported function's real signature; the compiler cannot check it,
    // and a mismatch would be undefined behaviour.
    auto* info = reinterpret_cast<CompInfo>(kernel->componentSymbol(component, "OLV_Comp_Info"));
    ASSERT_NE(info, nullptr);
    crowd.run([&](int i) {
        // Repeating the calls lets later ones from one thread overlap the first from another.
        for (int n = 0; n < 50; ++n) {
            crowd.expect(info("Name") == serviceName, i, "Name");
            crowd.expect(info("VersionNumbers") == "10,0,24,8", i, "VersionNumbers");
        }
        const OLVIService service = serviceNamed(*kernel, serviceName);
        crowd.expect(typeCountOf(service) == typeListSize, i, "type list of the object service");
        workOnOwnModel(*kernel, crowd, i, folder.file("model" + std::to_string(i) + ".olvm"));
    });
    // The services, managers and objects were locals of the workers, so all are released by the
    // time run returns.
    EXPECT_EQ(liveObjects(), 0);
}

// Ties made on one thread and used by all: narrowing to each interface, copying handles and type
// lists. The reference counts come back to where they were.
TEST_F(ConcurrencyTest, SharedTiesCountReferencesExactly) {
    auto objects = narrowTo<IEOMObjectServiceInterface>(serviceNamed(*kernel, serviceName));
    auto models = narrowTo<IEOMModelServiceInterface>(serviceNamed(*kernel, Core::coreServiceName));
    auto model = models->createModel(folder.file("shared.olvm"));
    const OLVIService root = asService(model->getRootObject());
    auto pointManager = narrowTo<IEOMGeneralizedPointManagerInterface>(
        objects->getManager(UnicodeString(u"Shared::GeneralizedPoint")));
    auto point = pointManager->create(UnicodeString(u"shared"), root);
    auto container = narrowTo<IEOMProfile1DContainerManagerInterface>(
                         objects->getManager(UnicodeString(u"Shared::Profile1DContainer")))
                         ->create(UnicodeString(u"shared"), root);
    const OLVIService pointService = asService(point);
    const OLVIService containerService = asService(container);
    // The baselines are taken once all the long-lived handles exist. None of these is added or
    // dropped before the second reading, so any difference comes from the workers.
    const std::int32_t pointCount = referencesOf(pointService);
    const std::int32_t containerCount = referencesOf(containerService);

    crowd.run([&](int i) {
        for (int n = 0; n < 200; ++n) {
            // Copying the shared handle makes the eight threads change one reference count at the
            // same time.
            OLVIService copy = pointService;
            auto asObject = narrowTo<IEOMObjectInterface>(copy);
            auto asDynamic = narrowTo<IEOMDynamicObjectInterface>(copy);
            // Narrowing goes on from the object interface rather than from the copy, and has to
            // lead back to the very same pointer.
            auto asPoint = narrowTo<IEOMGeneralizedPointInterface>(asObject);
            crowd.expect(asPoint.get() == point.get(), i, "point narrowed to itself");
            auto asCore = narrowTo<IEOMExtendedCoreObjectInterface>(containerService);
            auto asContainer = narrowTo<IEOMProfile1DContainerInterface>(asCore);
            crowd.expect(asContainer.get() == container.get(), i, "container narrowed to itself");
            crowd.expect(asObject->getTypeName() == UnicodeString(u"Shared::GeneralizedPoint"), i,
                         "type name");
            // Type lists are fetched only at n = 0, 50, 100 and 150, leaving most rounds to handle
            // traffic.
            if (n % 50 == 0) {
                crowd.expect(typeCountOf(copy) == typeListSize, i, "type list of the point");
                crowd.expect(typeCountOf(asService(pointManager)) == typeListSize, i,
                             "type list of the manager");
            }
        }
    });
    // The loop's handles are gone by now. A lost increment or decrement would leave the count off
    // its baseline.
    EXPECT_EQ(referencesOf(pointService), pointCount);
    EXPECT_EQ(referencesOf(containerService), containerCount);

    models->closeModel(model);
}

// Every service object the threads made is gone once they let go, and the kernel's count says
// so for a fresh kernel each round.
TEST_F(ConcurrencyTest, EveryObjectIsDestroyedOnceAcrossKernels) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        crowd.run([&](int i) {
            workOnOwnModel(
                *kernel, crowd, i,
                folder.file("round" + std::to_string(round) + "-" + std::to_string(i) + ".olvm"));
        });
        // Checked before the shutdown, because the count belongs to this round's kernel and the
        // next round starts with another.
        EXPECT_EQ(liveObjects(), 0);
        kernel->shutdown();
        // emplace destroys the old kernel before building the new one. After the last round this
        // leaves a fresh kernel for the fixture's destructor to shut down.
        kernel.emplace();
    }
}

// A large model's attribute rows are read on a thread of their own while its objects are
// read: two such models opened at once, on two threads, come back exactly.
TEST_F(ConcurrencyTest, LargeModelsOpenOnTwoThreadsAtOnce) {
    constexpr int models = 2;
    // That makes 18,000 attribute rows per model. With far fewer the rows might not be read aside,
    // and the test would pass without reaching the case it is for.
    constexpr int objects = 9000; // two attributes each: enough to be read aside
    // Both readers use this one store, so opening the models also exercises what the store shares
    // between them.
    ModelStore& store = ModelStore::forKernel(*kernel);
    std::vector<std::string> paths;
    for (int m = 0; m < models; ++m) {
        paths.push_back(folder.file("large" + std::to_string(m) + ".olvm"));
        auto model = store.createModel(paths.back());
        const auto root = model->getRootObject();
        for (int i = 0; i < objects; ++i) {
            auto o = ModelStore::createStoredObject(root, UnicodeString(u"T.Part"),
                                                    UnicodeString::fromUTF8(std::to_string(i)),
                                                    PersistenceFW::CAEData::StoredObjectKind::Dynamic);
            // Adding m tells the models apart: object 5 holds 5 and {5, 0} in the first, 6 and {5,
            // 2} in the second. Rows delivered to the wrong model or object therefore show up.
            o->setAttributeValue(UnicodeString(u"Index"), std::int32_t{i + m});
            o->setAttributeValue(UnicodeString(u"Values"), ArrayPtr1<double>{1.0 * i, 2.0 * m});
        }
        model->save();
        // Closed before the readers start, so they open the saved files instead of meeting a model
        // that is already open.
        store.closeModel(model);
    }
    // Both readers may add to this at once, hence the atomic; the assertion itself waits for the
    // test's thread.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int m = 0; m < models; ++m)
        readers.emplace_back([&, m] {
            auto model = store.openModel(paths[static_cast<std::size_t>(m)]);
            const auto root = model->getRootObject();
            for (int i = 0; i < objects; ++i) {
                auto o = StoreAccess::findChild(root, UnicodeString(u"T.Part"),
                                                UnicodeString::fromUTF8(std::to_string(i)));
                const auto values = std::get<ArrayPtr1<double>>(o->getAttributeValue(UnicodeString(u"Values")));
                // The size is tested before the elements are read. Exact comparison of doubles is
                // sound because the values are small whole numbers.
                if (std::get<std::int32_t>(o->getAttributeValue(UnicodeString(u"Index"))) != i + m ||
                    values.size() != 2 || values[0] != 1.0 * i || values[1] != 2.0 * m)
                    ++wrong;
            }
            store.closeModel(model);
        });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace reliability_test
