// The world the object tests run in: a kernel with the real SharedAdapter component and the
// real core service, models in a temporary folder, and helpers to look at what was stored.
#pragma once

#include "TestSupport.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/FaultInjection.h"
#include "olv/eom/core/GeometryServiceInterface.h"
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

namespace objects_test {

using namespace olv_test;

using namespace OLV;
using namespace OLV::EOM;
using PersistenceFW::CAEData::AttributeValue;
using PersistenceFW::CAEData::IGenericContainerInterface;

// One kernel with the object service of the component and the core's model and geometry
// services. Everything it hands out must be released before it goes.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Kernel& kernel() { return kernel_; }
    OLVSmartPointer<IEOMModelInterface> createModel(const std::string& path);
    OLVSmartPointer<IEOMModelInterface> openModel(const std::string& path);
    IEOMModelServiceInterface& models() { return *models_; }
    IEOMGeometryServiceInterface& geometry() { return *geometry_; }
    OLVSmartPointer<IEOMObjectManagerInterface> manager(const char16_t* typeName);

    OLVSmartPointer<IEOMGeneralizedPointManagerInterface> points() {
        return narrowTo<IEOMGeneralizedPointManagerInterface>(manager(u"Shared::GeneralizedPoint"));
    }
    OLVSmartPointer<IEOMProfile1DManagerInterface> profiles() {
        return narrowTo<IEOMProfile1DManagerInterface>(manager(u"Shared::Profile1D"));
    }
    OLVSmartPointer<IEOMProfile1DContainerManagerInterface> containers() {
        return narrowTo<IEOMProfile1DContainerManagerInterface>(
            manager(u"Shared::Profile1DContainer"));
    }
    OLVSmartPointer<IEOMRealRealTableManagerInterface> tables() {
        return narrowTo<IEOMRealRealTableManagerInterface>(manager(u"Shared::RealRealTable"));
    }

private:
    Kernel kernel_;
    OLVSmartPointer<IEOMObjectServiceInterface> objectService_;
    OLVSmartPointer<IEOMModelServiceInterface> models_;
    OLVSmartPointer<IEOMGeometryServiceInterface> geometry_;
};

// A world with one model file, whose root is the parent of the objects a test makes.
class ObjectsTest : public ::testing::Test {
protected:
    ObjectsTest();
    ~ObjectsTest() override;

    OLVIService root() const { return asService(model->getRootObject()); }
    std::uint64_t revision() { return model->getRevision(); }

    TempFolder folder;
    std::string modelPath;
    std::optional<World> world;
    OLVSmartPointer<IEOMModelInterface> model;
};

// The stored object behind an object-model object, to look at its attributes directly.
OLVSmartPointer<IDynamicPersistentObjectInterface>
storedOf(const OLVSmartPointer<IEOMObjectInterface>& object);
AttributeValue attributeOf(const OLVSmartPointer<IEOMObjectInterface>& object,
                           const char16_t* name);


template <class T> std::vector<T> values(const ArrayPtr1<T>& array) {
    return {array.begin(), array.end()};
}

// The narrowing failure text for an interface that the object does not offer.
std::string notImplementedMessage(const std::string& interfaceName);

} // namespace objects_test

U_NAMESPACE_BEGIN
// Lets GoogleTest print UnicodeString values in failure messages.
void PrintTo(const UnicodeString& text, std::ostream* out);
U_NAMESPACE_END
