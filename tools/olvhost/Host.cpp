/*
 * Owns a kernel and the services that the commands work with. The constructor starts the object
 * service and the model service and narrows the second to its geometry and factory interfaces.
 * Models are then opened and saved through the Host until shutdown releases the services and stops
 * the kernel.
 */
#include "Host.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/kernel/StringUtility.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace olvhost {

namespace {
// A service that does not start becomes a HostError with the kernel's own result text, so
// narrowing begins from a service that is not null.
template <class I> OLVSmartPointer<I> service(Kernel& kernel, const char* name) {
    OLVResult_24_8 result;
    OLVIService s = kernel.getService(name, "", result);
    if (s.isNull())
        throw HostError(std::string("cannot start the service ") + name + ": " + result.toString(0, 1));
    return narrowTo<I>(s);
}
} // namespace

// geometry_ and factory_ are narrowed from models_, and the services come from kernel_. Members
// are initialised in the order the class declares them, so that order must keep kernel_ first and
// models_ before the other two.
Host::Host()
    : objectService_(service<IEOMObjectServiceInterface>(kernel_, "OLV.EOM.SharedAdapter")),
      models_(service<IEOMModelServiceInterface>(kernel_, "OLV.EOM.EOMCore")),
      geometry_(narrowTo<IEOMGeometryServiceInterface>(asService(models_))),
      factory_(narrowTo<IEOMObjectFactoryInterface>(asService(models_))) {}

Host::~Host() { shutdown(); }

// The interfaces are released before the kernel that supplied them stops. The destructor calls
// this too, so it runs again after an explicit call.
void Host::shutdown() {
    factory_.reset();
    geometry_.reset();
    models_.reset();
    objectService_.reset();
    kernel_.shutdown();
}

OLVSmartPointer<IEOMModelInterface> Host::openModel(const std::string& path) {
    if (!std::filesystem::exists(path))
        throw HostError(path + ": no such file");
    return models_->openModel(path);
}

void Host::save(const OLVSmartPointer<IEOMModelInterface>& model) {
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    if (terminal)
        model->setProgressCallback([&](std::uint64_t done, std::uint64_t total) {
            // Stays silent for the first second, so a quick save prints no progress at all.
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                return;
            shown = true;
            std::fprintf(stderr, "\rsaving %llu of %llu objects", static_cast<unsigned long long>(done),
                         static_cast<unsigned long long>(total));
        });
    model->save();
    // The callback refers to the local variables start and shown, so it must not stay on the model
    // after this function returns.
    model->setProgressCallback(nullptr);
    // The 40 blanks cover what is left of the longer progress line.
    if (shown)
        std::fprintf(stderr, "\rsaved.%40s\n", "");
}

std::string utf8(const UnicodeString& text) {
    return StringUtility::baseStringUtilityInstance_24_8().stringFromUString(text, true);
}

UnicodeString ustr(const std::string& text) {
    return StringUtility::baseStringUtilityInstance_24_8().ustringFromString(text);
}

} // namespace olvhost
