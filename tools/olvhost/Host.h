// The host's view of the framework: one kernel with the component and the core service, and
// the operations the commands share.
#pragma once

#include "olv/eom/ModelStore.h"
#include "olv/eom/core/GeometryServiceInterface.h"
#include "olv/eom/core/ModelServiceInterface.h"
#include "olv/kernel/Kernel.h"
#include "olv/shared/SharedInterfaces.h"

#include <stdexcept>
#include <string>

namespace olvhost {

using namespace OLV;
using namespace OLV::EOM;

// An error the host reports as one line and exit status 1.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Kernel& kernel() { return kernel_; }
    const OLVSmartPointer<IEOMObjectServiceInterface>& objectService() const { return objectService_; }
    const OLVSmartPointer<IEOMModelServiceInterface>& models() const { return models_; }
    const OLVSmartPointer<IEOMGeometryServiceInterface>& geometry() const { return geometry_; }
    const OLVSmartPointer<IEOMObjectFactoryInterface>& objectFactory() const { return factory_; }

    template <class ManagerInterface> OLVSmartPointer<ManagerInterface> manager(const char* typeName) const {
        return narrowTo<ManagerInterface>(OLVIService(objectService_->getManager(UnicodeString(typeName)).get()));
    }

    // Opens a model file, turning a missing file and the store's errors into a HostError naming it.
    OLVSmartPointer<IEOMModelInterface> openModel(const std::string& path);
    // Saves, showing progress on standard error when the save is slow and stderr is a terminal.
    void save(const OLVSmartPointer<IEOMModelInterface>& model);

    void shutdown();

private:
    Kernel kernel_;
    OLVSmartPointer<IEOMObjectServiceInterface> objectService_;
    OLVSmartPointer<IEOMModelServiceInterface> models_;
    OLVSmartPointer<IEOMGeometryServiceInterface> geometry_;
    OLVSmartPointer<IEOMObjectFactoryInterface> factory_;
};

std::string utf8(const UnicodeString& text);
UnicodeString ustr(const std::string& text);

} // namespace olvhost
