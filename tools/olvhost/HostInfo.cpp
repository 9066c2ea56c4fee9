/*
 * Prints version facts taken from two places: a function exported by the component, and the
 * factory behind the component's service. The component is loaded first, its function is then
 * looked up by name and asked for each key, and the service is resolved last to reach the factory.
 * A lookup that comes back null ends in an exception, so facts already written stay in the stream.
 */
#include "HostInfo.h"

#include "olv/kernel/OLVException.h"

#include <sstream>
#include <string>

namespace olvhost {
namespace {

using ComponentInfoFunction = std::string (*)(std::string);

[[noreturn]] void raise(const std::string& text) {
    // Each failure raised here carries the same code, so only the text tells them apart.
    OLV::OLVSystemException_24 e(OLV::OLV_COMPONENT_NOT_LOADED, text, false);
    e.throwit("OLVException");
}

} // namespace

void writeComponentInfo(OLV::Kernel& kernel, std::ostream& out) {
    kernel.loadComponent(sharedAdapterComponent);
    // The cast is unchecked: the exported function must take and return std::string by value,
    // built with a compatible library, or the calls below are undefined.
    auto info = reinterpret_cast<ComponentInfoFunction>(
        kernel.componentSymbol(sharedAdapterComponent, "OLV_Comp_Info"));
    if (!info)
        raise(std::string("The component ") + sharedAdapterComponent + " exports no OLV_Comp_Info");

    // "?" lists the component's keys; the joined version numbers are a fact beside them.
    out << "Component " << sharedAdapterComponent << '\n';
    // An answer of "A,B" becomes "A,B,VersionNumbers", and the loop then asks for A, B and
    // VersionNumbers in turn.
    std::istringstream keys(info("?") + ",VersionNumbers");
    for (std::string key; std::getline(keys, key, ',');)
        out << "  " << key << ": " << info(key) << '\n';

    // The factory is reached through a service object it made.
    OLV::OLVResult_24_8 result;
    const OLV::OLVIService service = kernel.getService(sharedAdapterService, result);
    if (service.isNull())
        raise("The service " + std::string(sharedAdapterService) +
              " is not available: " + result.toString(0, 1));
    const auto access = OLV::narrowTo<OLV::OLVIServiceAccess>(service);
    const OLV::OLVSmartPointer<OLV::OLVIServiceFactoryInterface> factoryInterface =
        access->getOLVIServiceFactory();
    if (factoryInterface.isNull())
        raise("The service " + std::string(sharedAdapterService) + " has no factory");
    // Every factory the kernel publishes is an OLVFactory_24_8.
    auto& factory = static_cast<OLV::OLVFactory_24_8&>(*factoryInterface);

    out << "Factory " << factory.getServiceName() << '\n';
    out << "  Service: " << factory.serviceName() << '\n';
    out << "  MajorVersion: " << factory.getVersion("MajorVersion") << '\n';
    out << "  MinorVersion: " << factory.getVersion("MinorVersion") << '\n';
}

} // namespace olvhost
