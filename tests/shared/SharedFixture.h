// The world of the component's end-to-end tests: a kernel that loads the real SharedAdapter
// component and the real core, a model file in a temporary folder, and small helpers.
#pragma once

#include "TestSupport.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/core/ModelServiceInterface.h"
#include "olv/kernel/Kernel.h"
#include "olv/shared/SharedInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace shared_test {

using namespace olv_test;

using namespace OLV;
using namespace OLV::EOM;
using Framework::OLVIObjectCleanupInterface;
using Framework::Scripting::OLVITypeProviderInterface;

inline constexpr const char* component = "SharedAdapter_10_0";
inline constexpr const char* serviceName = "OLV.EOM.SharedAdapter";
inline constexpr const char* serviceTable = "OLV_EOM_SharedAdapter_10_0_ServiceTable";
inline constexpr OLVUUID implementationIdentifier{0x1ddf3037966e36f3, 0xa7ffd8e54160cbd8};

// The service, raising when the kernel gives an empty handle.
OLVIService serviceNamed(Kernel& kernel, const std::string& name);

// The component's service-access interface of a service object handed out by the kernel or by
// a create operation: such a handle holds the object's primary interface.
OLVISharedAdapterServiceAccess* primaryOf(const OLVIService& service);

// The count of references an object holds, read through its service access (which adds one
// for the question and gives it back).
std::int32_t referencesOf(const OLVIService& service);

// A kernel with the component's object service, the core's model service and one model file.
// Every handle a test keeps must be released before the fixture goes.
class SharedTest : public ::testing::Test {
protected:
    SharedTest();
    ~SharedTest() override;

    OLVIService root() const { return asService(model->getRootObject()); }
    OLVSmartPointer<IEOMObjectManagerInterface> manager(const char16_t* typeName) {
        return objectService->getManager(OLV_USTR_ALIAS(typeName));
    }
    std::int64_t liveObjects() const { return kernel->liveObjectCount(component); }

    TempFolder folder;
    std::optional<Kernel> kernel;
    OLVIService service; // the SharedAdapterTie
    OLVSmartPointer<IEOMObjectServiceInterface> objectService;
    OLVSmartPointer<IEOMModelServiceInterface> models;
    OLVSmartPointer<IEOMModelInterface> model;
};


} // namespace shared_test

U_NAMESPACE_BEGIN
// Lets GoogleTest print UnicodeString values in failure messages.
void PrintTo(const UnicodeString& text, std::ostream* out);
U_NAMESPACE_END
