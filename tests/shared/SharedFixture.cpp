/*
 * Builds and takes down the kernel, services and model that the end-to-end tests run on, and
 * supplies helpers for requesting services and counting references. The constructor goes from the
 * kernel to the object service, the model service and the model; the destructor goes the opposite
 * way, because the handles must be released while the kernel still exists. serviceNamed turns a
 * null handle into an exception, so a failed setup stops at its cause.
 */
#include "SharedFixture.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace shared_test {

OLVIService serviceNamed(Kernel& kernel, const std::string& name) {
    OLVResult_24_8 result;
    OLVIService service = kernel.getService(name, result);
    if (service.isNull())
        throw std::runtime_error("service " + name + " unavailable: " + result.toString(0, 1));
    return service;
}

OLVISharedAdapterServiceAccess* primaryOf(const OLVIService& service) {
    return static_cast<OLVISharedAdapterServiceAccess*>(service.get());
}

// Raises count until it is no longer below the real number, then takes off the reference held by
// access. For an object with one handle the real number is 2: the comparison is positive at 1 and
// stops at 2, so the result is 1.
std::int32_t referencesOf(const OLVIService& service) {
    const auto access = narrowTo<OLVIServiceAccess>(service);
    std::int32_t count = 1;
    while (access->compareReferenceCount(count) > 0)
        ++count;
    return count - 1;
}

SharedTest::SharedTest() {
    kernel.emplace();
    service = serviceNamed(*kernel, serviceName);
    objectService = narrowTo<IEOMObjectServiceInterface>(service);
    models = narrowTo<IEOMModelServiceInterface>(serviceNamed(*kernel, "OLV.EOM.EOMCore"));
    model = models->createModel(folder.file("shared.olvm"));
}

SharedTest::~SharedTest() {
    model.reset();
    // Also closes models that a test opened and left open, which needs the model service to be
    // still alive.
    for (const auto& open : models->getOpenModels())
        models->closeModel(open);
    models.reset();
    objectService.reset();
    service.reset();
    kernel.reset();
}

} // namespace shared_test

// Placed in ICU's namespace because GoogleTest finds PrintTo through the namespace of the
// argument's type.
U_NAMESPACE_BEGIN
void PrintTo(const UnicodeString& text, std::ostream* out) {
    *out << '"' << shared_test::utf8(text) << '"';
}
U_NAMESPACE_END
