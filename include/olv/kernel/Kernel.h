// OLV::Kernel: one running instance of the framework kernel.
//
// The kernel publishes factories, hands out services by name and loads components on demand:
// a setting maps service names to component base names, and the component library
// lib<base>.so is searched in the configured component folders only. At shutdown it runs the
// shutdown hooks (newest first), releases the factories, and unloads each component once
// everything it made is gone; a component with live objects is reported in the kernel log and
// left loaded.
//
//   OLV::Kernel kernel;                                   // default settings
//   OLV::OLVResult_24_8 r;
//   OLV::OLVIService s = kernel.getService("OLV.EOM.SharedAdapter", "", r);
//   ...
//   kernel.shutdown();                                    // also run by the destructor
#pragma once

#include "olv/kernel/ServiceAccess.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OLV {

struct KernelSettings {
    // Folders searched for component libraries, in order. Default: the folder that holds the
    // kernel library itself (the build tree's lib folder).
    std::vector<std::string> componentFolders;
    // Service name to component base name ("OLV.EOM.SharedAdapter" -> "SharedAdapter_10_0").
    std::map<std::string, std::string> serviceComponents;
};

// Parses an options text: comma-separated key=value pairs ("#=table", "a=1,b=2"). An empty text
// has no pairs. A pair without '=' or with an empty key makes the whole text invalid: the result
// is empty and `error` names the offending pair.
OLV_API std::vector<std::pair<std::string, std::string>> parseServiceOptions(const std::string& options,
                                                                            std::string* error = nullptr);

class OLV_API Kernel {
public:
    static KernelSettings defaultSettings();

    explicit Kernel(KernelSettings settings = defaultSettings());
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;
    ~Kernel();

    const KernelSettings& settings() const noexcept;

    // Loads lib<baseName>.so from the component folders and calls its OLV_Comp_Init; loading a
    // loaded component again does nothing. A name with '/', "..", or NUL, a missing library and a
    // library without OLV_Comp_Init raise an OLVSystemException_24 naming the component. When
    // OLV_Comp_Init throws or returns non-zero the error passes on and the component stays loaded,
    // since what it published may point into it.
    void loadComponent(const std::string& baseName);
    bool isComponentLoaded(const std::string& baseName) const;
    // The address of an exported function of a loaded component, or null.
    void* componentSymbol(const std::string& baseName, const std::string& symbol) const;

    // A new instance of the service, loading its component on demand. A service that no factory
    // serves (or whose component cannot be loaded, or whose options are invalid) gives an empty
    // handle and a failing result whose text says why; never a throw for those causes. An
    // exception raised while the factory makes the object (the component's own construction
    // failure) reaches the caller unchanged. After shutdown every request fails.
    OLVIService getService(const std::string& name, const std::string& options, OLVResult_24_8& result);
    OLVIService getService(const std::string& name, OLVResult_24_8& result);

    OLVSmartPointer<OLVIServiceProviderInterface> provider();
    OLVSmartPointer<OLVIServicePublisherInterface> publisher();

    // State that libraries keep per kernel (the core service's models, registries). Created on
    // first use by `make`, destroyed at shutdown before any component is unloaded, newest first.
    // Once they have been destroyed, answers null without calling `make`.
    std::shared_ptr<void> extension(const std::string& key, const std::function<std::shared_ptr<void>()>& make);
    // Runs at shutdown, newest first, before the extensions are destroyed; services can still be
    // had while hooks run. A hook added after the hooks have run is dropped.
    void addShutdownHook(std::function<void()> hook);

    // Number of live service objects made under the named component's factories.
    std::int64_t liveObjectCount(const std::string& componentBaseName) const;

    void shutdown();
    bool isShutDown() const noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The kernel log: one line per logged event, readable by tests.
class OLV_API KernelLog {
public:
    static void write(const std::string& line);
    static std::vector<std::string> lines();
    static void clear();
};

// What components ask of the kernel, recorded for tests. Process-wide and thread-safe.
class OLV_API KernelRecords {
public:
    struct ServiceRequest {
        std::string name;
        std::optional<std::string> options; // absent for the form without options
    };
    struct CreatorEvent {
        std::string typeName;
        OLVException_24::Creator creator;
        bool registered; // false for an unregistration
    };
    struct TypeCodeInit {
        std::uint64_t first;
        std::uint64_t second;
    };

    static std::vector<ServiceRequest> serviceRequests();
    static std::vector<std::string> trackedObjects(); // service names, in call order
    static std::vector<CreatorEvent> creatorEvents();
    static std::vector<TypeCodeInit> typeCodeInits();
    static void reset();

    // Kernel-internal recorders.
    static void recordServiceRequest(ServiceRequest request);
    static void recordTrackObject(const std::string& serviceName);
    static void recordCreatorEvent(CreatorEvent event);
    static void recordTypeCodeInit(TypeCodeInit init);
};

} // namespace OLV
