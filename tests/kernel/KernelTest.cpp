/*
 * Exercises a kernel from the publication of a factory to shutdown. A factory publishes itself
 * through the kernel's publisher when constructed; getService then finds the latest factory for a
 * name, loading the component configured for it if needed, and returns an object or an empty
 * handle with the reason. Shutdown runs hooks, destroys extensions, releases factories and unloads
 * components that have no live objects left. The tests follow this through the log and the
 * recorded events, which are shared by the whole process and therefore cleared before each
 * KernelTest.
 */
#include "TestService.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace OLV::Test {
namespace {

namespace fs = std::filesystem;

constexpr const char* localService = "OLV.Test.Local";
constexpr const char* testComponent = "olv_test_component";

// One service name leads to a component that exists and one to a component without a library, so
// both outcomes of loading on demand can be tested.
KernelSettings testSettings() {
    KernelSettings settings;
    settings.componentFolders = {OLV_TEST_KERNEL_COMPONENTS};
    settings.serviceComponents = {{counterServiceName, testComponent},
                                  {"OLV.Test.Missing", "olv_no_such_component"}};
    return settings;
}

std::string libraryPath(const std::string& baseName) {
    return std::string(OLV_TEST_KERNEL_COMPONENTS) + "/lib" + baseName + ".so";
}

// Whether the process still has the library mapped, whoever loaded it.
bool isMapped(const std::string& path) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded and never loads it. A
    // handle obtained this way still adds a reference, which dlclose has to give back, or the
    // check itself would keep the library mapped.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

bool logHas(const std::string& text) {
    for (const std::string& line : KernelLog::lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The number tells which factory made the object, so a test can see which of several factories
// served a request.
std::int32_t numberOf(const OLVIService& service) {
    return narrowTo<ICounterInterface>(service)->factoryNumber();
}

OLVIService getOrFail(Kernel& kernel, const std::string& name) {
    OLVResult_24_8 result;
    OLVIService service = kernel.getService(name, "", result);
    // A failure is recorded but does not stop the test, and the handle returned is then whatever
    // getService gave.
    EXPECT_TRUE(result.succeeded()) << result.toString(1, 1);
    return service;
}

// Log and records outlive a kernel, so what an earlier test left there would otherwise be counted
// in this one.
class KernelTest : public ::testing::Test {
protected:
    KernelTest() {
        KernelRecords::reset();
        KernelLog::clear();
    }
};

TEST_F(KernelTest, PublishedFactoryServesObjectsWithOneReference) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    std::atomic<int> destroyed{0};
    // The constructor publishes the factory, and the kernel releases it at shutdown, so the
    // pointer is not kept and must not be deleted here.
    new CounterFactory(publisher, localService, 1, &destroyed);

    OLVResult_24_8 result;
    OLVIService service = kernel.getService(localService, "#=Table", result);
    ASSERT_TRUE(result.succeeded());
    auto access = narrowTo<OLVIServiceAccess>(service);
    // A result of 0 means equal: service and access are the only two references, and the kernel
    // keeps none of its own.
    EXPECT_EQ(access->compareReferenceCount(2), 0);
    EXPECT_EQ(access->getFactoryAccess()->getComponentName(), "");
    // Objects from a factory that was not published by a component are counted under the empty
    // component name.
    EXPECT_EQ(kernel.liveObjectCount(""), 1);
    service.reset();
    access.reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kernel.liveObjectCount(""), 0);

    // This overload passes no options. The request is recorded with nullopt, which differs from an
    // empty options string.
    EXPECT_FALSE(kernel.getService(localService, result).isNull());
    const auto requests = KernelRecords::serviceRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, localService);
    EXPECT_EQ(requests[0].options, std::optional<std::string>("#=Table"));
    EXPECT_EQ(requests[1].options, std::nullopt);
    // There is one entry for each object made, and the entries remain after both objects are gone.
    EXPECT_EQ(KernelRecords::trackedObjects(),
              (std::vector<std::string>{"OLV.Test:Counter", "OLV.Test:Counter"}));
}

// The three requests fail at different stages: no factory or component is known for the name, the
// options cannot be parsed although a factory exists, and the component configured for the name
// has no library. Each message must hold the requested name and the specific reason.
TEST_F(KernelTest, UnservedRequestsGiveAnEmptyHandleAndTheReason) {
    Kernel kernel(testSettings());
    auto publisher = kernel.publisher();
    new CounterFactory(publisher, localService, 1);
    struct Case {
        const char* name;
        const char* options;
        std::int32_t code;
        const char* reason;
    };
    const Case cases[] = {
        {"OLV.Test.Nobody", "", OLV_SERVICE_NOT_SERVED, "no factory serves it"},
        {localService, "broken", OLV_INVALID_SERVICE_OPTIONS, "option 1 \"broken\" has no '='"},
        {"OLV.Test.Missing", "", OLV_COMPONENT_NOT_LOADED,
         "libolv_no_such_component.so was not found"},
    };
    for (const Case& c : cases) {
        OLVResult_24_8 result;
        EXPECT_TRUE(kernel.getService(c.name, c.options, result).isNull());
        EXPECT_EQ(result.code(), c.code);
        const std::string text = result.toString(0, 1);
        EXPECT_NE(text.find(std::string("\"") + c.name + "\""), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// An exception thrown while the object is built passes through getService with its type and text,
// instead of being turned into a result code. The object that failed must not stay in the live
// count.
TEST_F(KernelTest, ConstructionFailureReachesTheCallerUnchanged) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    new CounterFactory(publisher, localService, 1, nullptr, "cannot build the counter");
    OLVResult_24_8 result;
    try {
        (void)kernel.getService(localService, "", result);
        ADD_FAILURE() << "the construction failure did not arrive";
    } catch (const OLVUserException_24& e) {
        EXPECT_EQ(e.what(), "cannot build the counter");
    }
    EXPECT_EQ(kernel.liveObjectCount(""), 0);
}

// Shutdown gives up the kernel's references, but a factory lives on while someone else holds it.
// Factory 1 is destroyed at once; factory 2 waits for the handle taken here.
TEST_F(KernelTest, LatestFactoryServesAndAllAreReleased) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    new CounterFactory(publisher, localService, 1);
    new CounterFactory(publisher, localService, 2);
    const OLVIService service = getOrFail(kernel, localService);
    EXPECT_EQ(numberOf(service), 2);
    auto factory = narrowTo<OLVIServiceAccess>(service)->getOLVIServiceFactory();

    kernel.shutdown();
    EXPECT_TRUE(logHas(CounterFactory::destroyedLine(1)));
    EXPECT_FALSE(logHas(CounterFactory::destroyedLine(2)));
    // The factory is now unpublished and cut off from its kernel, so it refuses to make objects
    // even when called directly.
    EXPECT_TRUE(factory->checkServiceUnpublish());
    OLVIService more;
    EXPECT_EQ(factory->getServiceInstance(localService, kernel.provider(), more).code(),
              OLV_FACTORY_ORPHANED);
    // The object does not keep its factory alive: it now gives an empty factory handle, and
    // resetting the last handle below destroys factory 2 although service is still held.
    EXPECT_TRUE(narrowTo<OLVIServiceAccess>(service)->getOLVIServiceFactory().isNull());
    factory.reset();
    EXPECT_TRUE(logHas(CounterFactory::destroyedLine(2)));
}

// Hooks and extensions are both undone in reverse order of registration. Factories go last, so a
// hook can still ask for services and an extension is destroyed while the factory exists.
TEST_F(KernelTest, ShutdownRunsHooksThenExtensionsThenReleasesFactories) {
    std::vector<std::string> events;
    {
        Kernel kernel(KernelSettings{});
        auto publisher = kernel.publisher();
        new CounterFactory(publisher, localService, 1);
        // Returns a maker whose object reports its own destruction through the deleter. The name
        // is captured by copy because the deleter runs long after this call has returned.
        auto extension = [&](const std::string& name) {
            return [&events, name] {
                return std::shared_ptr<void>(new int(0), [&events, name](void* p) {
                    delete static_cast<int*>(p);
                    // The suffix would appear if the factory had already been destroyed, so the
                    // expected list at the end also checks the order between the two.
                    events.push_back(
                        name + (logHas(CounterFactory::destroyedLine(1)) ? " after factory" : ""));
                });
            };
        };
        const void* first = kernel.extension("first", extension("extension 1")).get();
        // The name is already taken, so the existing object is returned and this maker is not run;
        // its result would have been null.
        EXPECT_EQ(kernel.extension("first", [] { return std::shared_ptr<void>(); }).get(), first);
        kernel.extension("second", extension("extension 2"));
        // Registered first and so run last. It still gets a service, which shows that the kernel
        // serves requests until the hooks are done.
        kernel.addShutdownHook([&] {
            OLVResult_24_8 result;
            events.push_back(kernel.getService(localService, result).isNull() ? "hook 1"
                                                                              : "hook 1 served");
        });
        kernel.addShutdownHook([&] { events.push_back("hook 2"); });

        kernel.shutdown();
        EXPECT_TRUE(kernel.isShutDown());
        EXPECT_TRUE(logHas(CounterFactory::destroyedLine(1)));
        OLVResult_24_8 result;
        EXPECT_TRUE(kernel.getService(localService, result).isNull());
        EXPECT_EQ(result.code(), OLV_KERNEL_SHUT_DOWN);
        EXPECT_NE(result.toString(0, 1).find("the kernel is shut down"), std::string::npos);
        // After shutdown an extension would never be destroyed in order, so the kernel returns
        // null without calling the maker.
        bool made = false;
        EXPECT_EQ(kernel.extension("third",
                                   [&] {
                                       made = true;
                                       return std::shared_ptr<void>(new int(0));
                                   }),
                  nullptr);
        EXPECT_FALSE(made);
        EXPECT_THROW(kernel.loadComponent(testComponent), OLVSystemException_24);
        try {
            // The refusal is thrown from the constructor, so the new expression frees the memory
            // itself.
            new CounterFactory(publisher, localService, 3);
            ADD_FAILURE() << "a shut-down kernel took a factory";
        } catch (const OLVSystemException_24& e) {
            EXPECT_EQ(e.getCode(), OLV_KERNEL_SHUT_DOWN);
        }
    }
    // Compared after the kernel is destroyed, so a destructor that repeated the shutdown steps
    // would show up as extra events.
    EXPECT_EQ(events,
              (std::vector<std::string>{"hook 2", "hook 1 served", "extension 2", "extension 1"}));
}

// The base constructor has already published the factory when this one throws. C++ then destroys
// the base part, and the kernel must not be left with a pointer to it.
class ThrowingFactory : public CounterFactory {
public:
    explicit ThrowingFactory(OLVSmartPointer<OLVIServicePublisherInterface>& publisher)
        : CounterFactory(publisher, "OLV.Test.Throwing", 9) {
        throw std::runtime_error("the derived factory failed");
    }
};

TEST_F(KernelTest, FactoryWhoseConstructionFailedIsForgotten) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    EXPECT_THROW(new ThrowingFactory(publisher), std::runtime_error);
    OLVResult_24_8 result;
    EXPECT_TRUE(kernel.getService("OLV.Test.Throwing", "", result).isNull());
    // The request ends as for a name that was never published, and does not reach the destroyed
    // factory.
    EXPECT_EQ(result.code(), OLV_SERVICE_NOT_SERVED);
}

TEST_F(KernelTest, TrackedObjectAliveAtShutdownIsReported) {
    Kernel kernel(KernelSettings{});
    auto publisher = kernel.publisher();
    new CounterFactory(publisher, localService, 1);
    // This object outlives the shutdown, while the one requested next is released at the end of
    // its own statement. Only one line may therefore report a live object.
    OLVIService kept = getOrFail(kernel, localService);
    (void)getOrFail(kernel, localService);
    kernel.shutdown();
    const auto lines = KernelLog::lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("tracked object \"OLV.Test:Counter\"") !=
                                           std::string::npos &&
                                       line.find("still alive at shutdown") != std::string::npos;
                            }),
              1);
    // The object may outlive the kernel, so its way back to the kernel is cut at shutdown instead
    // of being left to dangle.
    EXPECT_EQ(narrowTo<OLVIServiceAccess>(kept)->getFactoryAccess()->getKernel(), nullptr);
    // Counting goes on after shutdown, so releasing the last handle still brings the count to 0.
    EXPECT_EQ(kernel.liveObjectCount(""), 1);
    kept.reset();
    EXPECT_EQ(kernel.liveObjectCount(""), 0);
}

// Both factories serve the same name, yet each kernel finds only its own. Destroying the second
// kernel must not take away the factory of the first.
TEST_F(KernelTest, TwoKernelsAtOnceServeTheirOwnFactories) {
    Kernel first(KernelSettings{});
    auto firstPublisher = first.publisher();
    new CounterFactory(firstPublisher, localService, 1);
    {
        Kernel second(KernelSettings{});
        auto secondPublisher = second.publisher();
        new CounterFactory(secondPublisher, localService, 2);
        EXPECT_EQ(numberOf(getOrFail(first, localService)), 1);
        EXPECT_EQ(numberOf(getOrFail(second, localService)), 2);
    }
    EXPECT_EQ(numberOf(getOrFail(first, localService)), 1);
}

TEST_F(KernelTest, LoaderRefusalsNameTheComponentAndTheCause) {
    // The process ID keeps test runs at the same time from sharing a folder.
    const fs::path folder =
        fs::temp_directory_path() / ("olv_kernel_test_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "libolv_test_broken.so") << "not a library";
    KernelSettings settings = testSettings();
    // Inserted at the front, so this folder is searched first and also comes first in the message
    // that lists the folders.
    settings.componentFolders.insert(settings.componentFolders.begin(), folder.string());
    Kernel kernel(settings);

    // The name with a NUL is built with its length, 5, because a plain literal would end at the
    // NUL and become "olv". The names with separators, dots or a NUL and the empty name are
    // refused as names; the others fail when the library is searched, loaded or checked for
    // OLV_Comp_Init.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b", "invalid name (the name contains a path separator)"},
        {"x..y", "invalid name (the name contains \"..\")"},
        {std::string("olv\0x", 5), "invalid name (the name contains a NUL character)"},
        {"", "invalid name (the name is empty)"},
        {"olv_no_such_component",
         "libolv_no_such_component.so was not found in the component folders \"" + folder.string() +
             "\", \"" + OLV_TEST_KERNEL_COMPONENTS + "\""},
        {"olv_test_nocompinit", libraryPath("olv_test_nocompinit") + " has no OLV_Comp_Init"},
        {"olv_test_broken", (folder / "libolv_test_broken.so").string() + " cannot be loaded: "},
    };
    // These are the names as the messages print them. They differ from the requested ones in one
    // place: the NUL is shown as the four characters \x00.
    const std::string shownNames[] = {"a/b",
                                      "x..y",
                                      "olv\\x00x",
                                      "",
                                      "olv_no_such_component",
                                      "olv_test_nocompinit",
                                      "olv_test_broken"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& [name, cause] = cases[i];
        try {
            kernel.loadComponent(name);
            ADD_FAILURE() << "loaded " << shownNames[i];
        } catch (const OLVSystemException_24& e) {
            EXPECT_EQ(e.getCode(), OLV_COMPONENT_NOT_LOADED);
            const std::string expected =
                "Cannot load component \"" + shownNames[i] + "\": " + cause;
            // Only the beginning is compared, since the text after "cannot be loaded: " comes from
            // the system's loader and varies.
            EXPECT_EQ(e.what().substr(0, expected.size()), expected);
        }
        EXPECT_FALSE(kernel.isComponentLoaded(name));
    }
    // This library had to be opened to look for OLV_Comp_Init, so the refusal must also close it
    // again.
    EXPECT_FALSE(isMapped(libraryPath("olv_test_nocompinit")));
    fs::remove_all(folder);
}

TEST_F(KernelTest, ComponentLoadedOnDemandAndUnloadedAtShutdown) {
    // Kept outside the block so that the factory's log line can be looked up after the kernel is
    // gone.
    std::int32_t number = 0;
    {
        Kernel kernel(testSettings());
        OLVIService service = getOrFail(kernel, counterServiceName);
        number = numberOf(service);
        EXPECT_TRUE(kernel.isComponentLoaded(testComponent));
        EXPECT_NE(kernel.componentSymbol(testComponent, "OLV_Comp_Init"), nullptr);
        EXPECT_EQ(kernel.liveObjectCount(testComponent), 1);
        EXPECT_EQ(narrowTo<OLVIServiceAccess>(service)->getFactoryAccess()->getComponentName(),
                  testComponent);
        // The object has to go before shutdown, because a component with a live object stays
        // loaded.
        service.reset();
        EXPECT_EQ(kernel.liveObjectCount(testComponent), 0);
        kernel.shutdown();
        EXPECT_FALSE(kernel.isComponentLoaded(testComponent));
    }
    EXPECT_TRUE(logHas(CounterFactory::destroyedLine(number)));
    // Asks the system's loader and not the kernel, so a handle the kernel forgot to close would be
    // noticed.
    EXPECT_FALSE(isMapped(libraryPath(testComponent)));
}

TEST_F(KernelTest, TwoInitCallsPublishTwoFactoriesAndBothAreReleased) {
    std::int32_t first = 0;
    {
        Kernel kernel(testSettings());
        kernel.loadComponent(testComponent);
        kernel.loadComponent(testComponent);
        OLVIService service = getOrFail(kernel, counterServiceName);
        first = numberOf(service);
        auto publisher = narrowTo<OLVIServiceAccess>(service)->getOLVIServicePublisher();
        // Calls the component's entry point directly, as a second initialisation. It publishes
        // another factory with the next number, and as the latest one it serves the request below.
        auto init =
            reinterpret_cast<std::int32_t (*)(OLVSmartPointer<OLVIServicePublisherInterface>&)>(
                kernel.componentSymbol(testComponent, "OLV_Comp_Init"));
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init(publisher), 0);
        // Assigning the new object releases the one from the first factory. This handle and the
        // publisher are declared after the kernel, so they are destroyed before it and do not hold
        // the component back.
        service = getOrFail(kernel, counterServiceName);
        EXPECT_EQ(numberOf(service), first + 1);
    }
    EXPECT_TRUE(logHas(CounterFactory::destroyedLine(first)));
    EXPECT_TRUE(logHas(CounterFactory::destroyedLine(first + 1)));
    EXPECT_FALSE(isMapped(libraryPath(testComponent)));
}

// The code of a live object lies in its component's library. Unmapping that library would make the
// next call on the object, even its release, jump into missing code, so the component stays loaded
// even beyond the kernel.
TEST_F(KernelTest, LeftoverObjectIsReportedAndItsComponentStaysLoaded) {
    constexpr const char* leftoverComponent = "olv_test_leftover";
    KernelSettings settings = testSettings();
    // A component of its own is used because it stays mapped in the process; with the usual one,
    // the unmapping checks of the other tests would fail.
    settings.serviceComponents[counterServiceName] = leftoverComponent;
    // Declared outside the block so that it outlives the kernel.
    OLVIService leftover;
    {
        Kernel kernel(settings);
        leftover = getOrFail(kernel, counterServiceName);
        kernel.shutdown();
        EXPECT_TRUE(logHas(
            "component olv_test_leftover still has 1 live object(s) at shutdown and stays loaded"));
        EXPECT_TRUE(kernel.isComponentLoaded(leftoverComponent));
    }
    EXPECT_TRUE(isMapped(libraryPath(leftoverComponent)));
    // Runs code from the library after the kernel has been destroyed, which works only while the
    // library is mapped.
    EXPECT_EQ(narrowTo<ICounterInterface>(leftover)->increment(), 1);
    OLVResult_24_8 result;
    // The object can still be asked for services, but the request ends with a result code and does
    // not touch the destroyed kernel.
    EXPECT_TRUE(
        narrowTo<OLVIServiceAccess>(leftover)->getService(counterServiceName, result).isNull());
    EXPECT_EQ(result.code(), OLV_KERNEL_SHUT_DOWN);
    leftover.reset();
}

TEST(KernelSettingsTest, DefaultsSearchTheKernelLibraryFolder) {
    const KernelSettings settings = Kernel::defaultSettings();
    ASSERT_EQ(settings.componentFolders.size(), 1u);
    // Compares the folders themselves and not their spelling, so a relative path or a symbolic
    // link does not matter.
    EXPECT_TRUE(fs::equivalent(settings.componentFolders[0], OLV_TEST_COMPONENT_DIR));
    EXPECT_EQ(settings.serviceComponents,
              (std::map<std::string, std::string>{{"OLV.EOM.SharedAdapter", "SharedAdapter_10_0"},
                                                  {"OLV.EOM.EOMCore", "EOMCore"}}));
}

} // namespace
} // namespace OLV::Test
