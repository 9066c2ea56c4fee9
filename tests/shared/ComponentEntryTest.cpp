// The component's entry points, version facts and service factory, through the kernel.
#include "SharedFixture.h"

#include <cstring>

namespace shared_test {
namespace {

using CompInit = std::int32_t (*)(OLVSmartPointer<OLVIServicePublisherInterface>&);
using CompInfo = std::string (*)(std::string);
using ServiceVersionTable = void (*)(OLVSequence<std::string>&);

// The cast is unchecked: F must match the exported function's real signature. The pointer may be
// called only while the component stays loaded, so the kernel has to outlive its use.
template <class F> F entryPoint(Kernel& kernel, const char* name) {
    kernel.loadComponent(component);
    auto* symbol = kernel.componentSymbol(component, name);
    if (!symbol)
        throw std::runtime_error(std::string("the component exports no ") + name);
    return reinterpret_cast<F>(symbol);
}

// The expected answer to the key "?". It has to stay above versionKeyCases, because objects in one
// source file are initialised in order of definition and the "?" row copies this string.
const std::string keyList = "BuildDate,BuildTime,KernelMajorVersion,KernelMinorVersion,Platform,"
                            "Name,MajorVersion,MinorVersion,BuildNumber";

// An empty value means that the key is not known. The key is a std::string so that it can carry a
// NUL: std::string("Name\0", 5) has five characters and must not be taken for "Name".
struct VersionKeyCase {
    std::string key;
    std::string value;
};

// Every key the component knows, and keys that differ from one only a little.
const VersionKeyCase versionKeyCases[] = {
    {"Name", "OLV.EOM.SharedAdapter"},
    {"MajorVersion", "10"},
    {"MinorVersion", "0"},
    {"BuildNumber", "0"},
    {"KernelMajorVersion", "24"},
    {"KernelMinorVersion", "8"},
    {"Platform", "win32"},
    {"BuildDate", "04/16/2020"},
    {"BuildTime", "11:11:56"},
    {"VersionNumbers", "10,0,24,8"},
    {"?", keyList},
    {"name", ""},
    {"NAME", ""},
    {"Name ", ""},
    {" Name", ""},
    {"", ""},
    {std::string("Name\0", 5), ""},
    {std::string("\0", 1), ""},
    {"??", ""},
    {"Version", ""},
};

// GoogleTest finds this function through the type's namespace and uses it to show the parameter. A
// NUL is written out as \0, so that "Name" and "Name\0" can be told apart in a failure.
void PrintTo(const VersionKeyCase& c, std::ostream* out) {
    *out << "key \"";
    for (const char ch : c.key)
        if (ch == '\0')
            *out << "\\0";
        else
            *out << ch;
    *out << '"';
}

class VersionFactsTest : public SharedTest, public ::testing::WithParamInterface<VersionKeyCase> {};

// OLV_Comp_Info and the service information of every kind of service object answer each key
// from the same table, overwriting what the out-parameter held.
TEST_P(VersionFactsTest, EveryLookupAnswersTheKeyAlike) {
    const auto& [key, value] = GetParam();
    EXPECT_EQ(entryPoint<CompInfo>(*kernel, "OLV_Comp_Info")(key), value);

    auto table = narrowTo<IEOMRealRealTableManagerInterface>(manager(u"Shared::RealRealTable"));
    auto object = table->create(UnicodeString(u"facts"), root());
    for (const OLVIService& holder : {service, asService(table), asService(object)}) {
        // The answer starts filled so that an unknown key has to clear it: for "name" the string
        // must end up empty, not unchanged.
        std::string answer = "left over";
        const OLVResult_24_8 result =
            narrowTo<OLVIServiceInfoInterface>(holder)->getServiceInfo(key, answer);
        // An unknown key is no error either: the code is 0 and there is no detail, and only the
        // empty answer shows it.
        EXPECT_EQ(result.code(), 0);
        EXPECT_FALSE(result.hasDetail());
        EXPECT_EQ(answer, value) << holder->getServiceName();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, VersionFactsTest, ::testing::ValuesIn(versionKeyCases));

TEST(VersionFacts, KeyListNamesEveryKeyButTheJoinedVersionNumbers) {
    // The nine names have 101 characters and the eight commas between them make 109.
    // "VersionNumbers" is answered as a key although the list leaves it out.
    EXPECT_EQ(keyList.size(), 109u);
    EXPECT_EQ(keyList.find("VersionNumbers"), std::string::npos);
}

using InfoOperation = OLVResult_24_8 (OLVIServiceInfoInterface::*)(std::string&);

// One operation as a pointer to member, with the text it must answer, so that a single loop can
// run them all on each holder.
struct InfoOperationCase {
    const char* name;
    InfoOperation operation;
    const char* value;
};

TEST_F(SharedTest, ServiceInformationOperationsAnswerTheirKeys) {
    const InfoOperationCase cases[] = {
        {"getMajorVersion", &OLVIServiceInfoInterface::getMajorVersion, "10"},
        {"getMinorVersion", &OLVIServiceInfoInterface::getMinorVersion, "0"},
        {"getBuildNumber", &OLVIServiceInfoInterface::getBuildNumber, "0"},
        {"getKernelMajorVersion", &OLVIServiceInfoInterface::getKernelMajorVersion, "24"},
        {"getKernelMinorVersion", &OLVIServiceInfoInterface::getKernelMinorVersion, "8"},
        {"getBuildDate", &OLVIServiceInfoInterface::getBuildDate, "04/16/2020"},
        {"getBuildTime", &OLVIServiceInfoInterface::getBuildTime, "11:11:56"},
        {"getPlatform", &OLVIServiceInfoInterface::getPlatform, "win32"},
        {"getComponentName", &OLVIServiceInfoInterface::getComponentName, "OLV.EOM.SharedAdapter"},
    };
    auto points =
        narrowTo<IEOMGeneralizedPointManagerInterface>(manager(u"Shared::GeneralizedPoint"));
    auto point = points->create(UnicodeString(u"info"), root());
    for (const OLVIService& holder : {service, asService(points), asService(point)}) {
        const auto info = narrowTo<OLVIServiceInfoInterface>(holder);
        for (const auto& [name, operation, value] : cases) {
            // Being longer than the expected values, the old text would show through if an
            // operation wrote over only its beginning.
            std::string answer = "left over, longer than any answer";
            // The smart pointer is unwrapped first because the call goes through a pointer to
            // member, which needs a plain object pointer on its left.
            const OLVResult_24_8 result = (info.get()->*operation)(answer);
            EXPECT_EQ(result.code(), 0) << name;
            EXPECT_FALSE(result.hasDetail()) << name;
            EXPECT_EQ(answer, value) << name << " of " << holder->getServiceName();
        }
    }
}

// The service version table is emptied: an own block in place, a shared block given up.
class ServiceVersionTableTest : public ::testing::Test {
protected:
    // The kernel must be declared before emptyTable, whose initialiser uses it. Members are
    // destroyed in reverse order, so the kernel also outlives the function pointer.
    Kernel kernel;
    ServiceVersionTable emptyTable =
        entryPoint<ServiceVersionTable>(kernel, "OLV_Get_ServiceVersionTable");
};

TEST_F(ServiceVersionTableTest, AnOwnBlockIsEmptiedInPlace) {
    // The long third text owns heap memory, so emptying has to destroy the elements properly and
    // not just reset a size.
    OLVSequence<std::string> table{"a", "b",
                                   "a text longer than the small-string buffer of std::string"};
    const auto* block = table.block();
    emptyTable(table);
    EXPECT_EQ(table.block(), block);
    EXPECT_EQ(table.size(), 0u);
    // Capacity 0 asks for more than clear(), which would leave a vector's storage allocated: the
    // element storage must go while the block itself stays.
    EXPECT_EQ(table.block()->elements.capacity(), 0u);
    EXPECT_EQ(table.blockCount(), 1);
}

TEST_F(ServiceVersionTableTest, ASharedBlockStaysWithItsOtherHolder) {
    OLVSequence<std::string> other{"a", "b", "c"};
    // The copy shares the block, which the count of 2 confirms before the call. Without sharing,
    // the rest of the test would prove nothing.
    OLVSequence<std::string> table = other;
    const auto* oldBlock = other.block();
    ASSERT_EQ(other.blockCount(), 2);
    emptyTable(table);
    // The comparison of addresses is sound because other still holds the old block, so a new one
    // cannot reuse its address. The old block's count drops from 2 to 1 and its contents stay as
    // they were.
    EXPECT_NE(table.block(), oldBlock);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.blockCount(), 1);
    EXPECT_EQ(other.block(), oldBlock);
    EXPECT_EQ(other.blockCount(), 1);
    EXPECT_EQ(other, (OLVSequence<std::string>{"a", "b", "c"}));
}

TEST_F(ServiceVersionTableTest, AnEmptyHandleStaysEmpty) {
    OLVSequence<std::string> table;
    emptyTable(table);
    EXPECT_EQ(table.size(), 0u);
}

// Returns the factory's id as a plain number, so a caller can compare factories without keeping a
// reference to one.
std::int64_t factoryIdOf(const OLVIService& service) {
    return narrowTo<OLVIServiceAccess>(service)->getOLVIServiceFactory()->getInstanceID();
}

// Each OLV_Comp_Init publishes one more factory, and the latest serves; the kernel releases
// both at shutdown (the leak checker of the sanitizer build sees the rest).
TEST(ComponentInit, EveryCallPublishesAFactoryAndTheLatestServes) {
    Kernel kernel;
    const std::int64_t first = factoryIdOf(serviceNamed(kernel, serviceName));
    auto publisher = kernel.publisher();
    EXPECT_EQ(entryPoint<CompInit>(kernel, "OLV_Comp_Init")(publisher), 0);
    const std::int64_t second = factoryIdOf(serviceNamed(kernel, serviceName));
    EXPECT_NE(first, second);
    // Asking again gives the same id, so the change from first to second comes from the extra
    // OLV_Comp_Init call and not from the request itself.
    EXPECT_EQ(factoryIdOf(serviceNamed(kernel, serviceName)), second);
    kernel.shutdown();
    EXPECT_EQ(kernel.liveObjectCount(component), 0);
}

class FactoryTest : public SharedTest {
protected:
    // The fixture keeps the smart pointer in factory_, so the returned reference stays valid after
    // this method ends. Another call replaces the pointer that is held.
    OLVFactory_24_8& factory() {
        factory_ = narrowTo<OLVIServiceAccess>(service)->getOLVIServiceFactory();
        // The kernel publishes only OLVFactory_24_8 objects.
        return static_cast<OLVFactory_24_8&>(*factory_);
    }

private:
    OLVSmartPointer<OLVIServiceFactoryInterface> factory_;
};

TEST_F(FactoryTest, HandsTheKernelBaseItsConstructionArguments) {
    OLVFactory_24_8& f = factory();
    EXPECT_EQ(f.getServiceName(), "OLV.EOM.SharedAdapter:SharedAdapterFactory");
    EXPECT_EQ(f.serviceName(), "OLV.EOM.SharedAdapter");
    EXPECT_TRUE(f.flag());
    EXPECT_EQ(f.majorVersion(), "10");
    EXPECT_EQ(f.minorVersion(), "0");
    const std::string typeCode =
        "22b6c5d13d74f852d550cdbfa69da5dc020203220304f4c562e454f4d2e536861726564416461707465"
        "7232326236633564313364373466383532643535306364626661363964613564632;";
    // Checks the expected text itself, which is joined from literals of 83 and 68 characters, so
    // that a slip in the constant shows up apart from a wrong factory answer.
    EXPECT_EQ(typeCode.size(), 151u);
    EXPECT_EQ(f.typeCodeText(), typeCode);
}

// Matching is exact in case and length. "BuildNumber" and "Name" have answers in the service
// information but give an empty string here.
TEST_F(FactoryTest, AnswersOnlyTheTwoVersionKeys) {
    const std::pair<std::string, std::string> cases[] = {
        {"MajorVersion", "10"}, {"MinorVersion", "0"}, {"majorversion", ""}, {"MAJORVERSION", ""},
        {"MajorVersion ", ""},  {"BuildNumber", ""},   {"Name", ""},         {"", ""},
    };
    OLVFactory_24_8& f = factory();
    for (const auto& [key, value] : cases)
        EXPECT_EQ(f.getVersion(key), value) << '"' << key << '"';
}

// Every request of the service makes a new object service with four managers of its own.
TEST_F(SharedTest, EveryRequestMakesAnObjectServiceWithItsOwnManagers) {
    const OLVIService second = serviceNamed(*kernel, serviceName);
    const auto otherService = narrowTo<IEOMObjectServiceInterface>(second);
    EXPECT_NE(second.get(), service.get());
    // Comparing the implementations as well rules out a second access object in front of the same
    // object service.
    EXPECT_NE(primaryOf(second)->getImplementation(), primaryOf(service)->getImplementation());
    std::vector<std::int64_t> managerIds;
    for (const auto& holder : {objectService, otherService})
        for (const UnicodeString& type : holder->getAdaptedTypes())
            managerIds.push_back(holder->getManager(type)->getInstanceID());
    // Two services with four adapted types each give 8 ids.
    ASSERT_EQ(managerIds.size(), 8u);
    // Sorting puts equal ids side by side, so adjacent_find reaches the end only if no id occurs
    // twice, within one service or across both.
    std::sort(managerIds.begin(), managerIds.end());
    EXPECT_EQ(std::adjacent_find(managerIds.begin(), managerIds.end()), managerIds.end());
}

// Loading and unloading the component leaves nothing behind (the sanitizer build checks leaks).
TEST(ComponentLifetime, LoadsAndUnloadsThroughTheKernel) {
    Kernel kernel;
    kernel.loadComponent(component);
    ASSERT_TRUE(kernel.isComponentLoaded(component));
    {
        // The inner scope drops the service before the next count, so that the count must fall to
        // 0 while the kernel is still running.
        const OLVIService service = serviceNamed(kernel, serviceName);
        EXPECT_GT(kernel.liveObjectCount(component), 0);
    }
    EXPECT_EQ(kernel.liveObjectCount(component), 0);
    kernel.shutdown();
    EXPECT_FALSE(kernel.isComponentLoaded(component));
}

} // namespace
} // namespace shared_test
