// The core as a component: its version facts, and the test arrangements in which a client
// finds a core without object factory, or no core at all.
#include "CoreTestSupport.h"

#include "olv/eom/core/TestComponents.h"

namespace OLV::EOM::CoreTest {
namespace {

using InfoFunction = std::string (*)(std::string);
using TableFunction = void (*)(OLVSequence<std::string>&);

// Reads the same facts by two routes, the service info interface and the function the component
// exports by name, and expects the same answer to each key from both.
TEST(CoreComponent, ReportsItsVersionFacts) {
    Kernel kernel;
    {
        // The inner block ends before `kernel.shutdown()`, so the handles in `core` and `info` are
        // released while the kernel still runs.
        CoreHandles core(kernel);
        const auto info = narrowTo<OLVIServiceInfoInterface>(core.service);
        // The symbol is looked up by its text name, so the compiler cannot check the cast:
        // `InfoFunction` has to match the exported function's signature.
        const auto compInfo = reinterpret_cast<InfoFunction>(
            kernel.componentSymbol(Core::coreComponentName, "OLV_Comp_Info"));
        ASSERT_NE(compInfo, nullptr);
        // Keys must match exactly: "name" and "Name " differ from "Name" only by case or a
        // trailing blank and still get an empty value. `VersionNumbers` joins the four version
        // facts, 10, 0, 24 and 8.
        const struct {
            const char* key;
            const char* value;
        } facts[] = {
            {"Name", "OLV.EOM.EOMCore"},
            {"MajorVersion", "10"},
            {"MinorVersion", "0"},
            {"KernelMajorVersion", "24"},
            {"KernelMinorVersion", "8"},
            {"VersionNumbers", "10,0,24,8"},
            {"?",
             "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,Name,MajorVersion,"
             "MinorVersion,BuildNumber"},
            {"name", ""},
            {"Name ", ""},
            {"", ""},
        };
        for (const auto& fact : facts) {
            // An unknown key succeeds and gives an empty text. The stale start value proves that
            // the call really overwrites its output; with an empty start, an untouched string
            // would pass too.
            std::string value = "stale";
            EXPECT_TRUE(info->getServiceInfo(fact.key, value).succeeded());
            EXPECT_EQ(value, fact.value) << fact.key;
            EXPECT_EQ(compInfo(fact.key), fact.value) << fact.key;
        }
        std::string value;
        info->getMajorVersion(value);
        EXPECT_EQ(value, "10");
        info->getComponentName(value);
        EXPECT_EQ(value, "OLV.EOM.EOMCore");

        const auto table = reinterpret_cast<TableFunction>(
            kernel.componentSymbol(Core::coreComponentName, "OLV_Get_ServiceVersionTable"));
        ASSERT_NE(table, nullptr);
        // The two entries put in beforehand show that the function clears the sequence, not just
        // that it adds nothing.
        OLVSequence<std::string> versions{"a", "b"};
        table(versions);
        EXPECT_TRUE(versions.empty());
    }
    kernel.shutdown();
}

TEST(CoreComponent, ACoreWithoutObjectFactoryCanBeArranged) {
    Kernel kernel(Core::Testing::settingsWithCoreWithoutFactory());
    {
        OLVResult_24_8 result;
        const OLVIService core = kernel.getService(Core::coreServiceName, "", result);
        ASSERT_TRUE(result.succeeded()) << result.toString(1, 1);
        ASSERT_FALSE(core.isNull());
        EXPECT_TRUE(kernel.isComponentLoaded(Core::Testing::coreWithoutFactoryComponent));
        EXPECT_FALSE(kernel.isComponentLoaded(Core::coreComponentName));
        try {
            narrowTo<IEOMObjectFactoryInterface>(core);
            ADD_FAILURE() << "the stand-in core narrowed to the object factory";
        } catch (const OLVSystemException_24& e) {
            EXPECT_EQ(e.getCode(), narrowFailureCode(OLV_INTERFACE_NOT_FOUND));
            EXPECT_EQ(e.what(), narrowFailureMessage(IEOMObjectFactoryInterface::iname,
                                                     OLV_INTERFACE_NOT_FOUND));
        }
        OLVSmartPointer<IEOMObjectFactoryInterface> factory;
        // With `false` the missing interface leaves the pointer empty, where `narrowTo` above
        // raised an exception for the same core.
        narrow(factory, core, false);
        EXPECT_TRUE(factory.isNull());
    }
    kernel.shutdown();
}

TEST(CoreComponent, AnEmptyCoreHandleCanBeArranged) {
    Kernel kernel(Core::Testing::settingsWithoutCore());
    OLVResult_24_8 result;
    const OLVIService core = kernel.getService(Core::coreServiceName, "", result);
    EXPECT_TRUE(core.isNull());
    EXPECT_TRUE(result.failed());
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    // Even with `true`, narrowing an empty handle raises nothing; an exception here would escape
    // and fail the test.
    narrow(factory, core, true);
    EXPECT_TRUE(factory.isNull());
    kernel.shutdown();
}

} // namespace
} // namespace OLV::EOM::CoreTest
