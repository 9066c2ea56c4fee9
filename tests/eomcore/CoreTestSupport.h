// What the core's tests share: a temporary folder for model files, a kernel with the real core
// service and the core's interfaces narrowed from one service handle.
#pragma once

#include "TestSupport.h"

#include "olv/eom/EOMExceptions.h"
#include "olv/eom/ObjectInterfaces.h"
#include "olv/eom/core/CoreVocabulary.h"
#include "olv/eom/core/GeometryServiceInterface.h"
#include "olv/eom/core/ModelServiceInterface.h"
#include "olv/kernel/Kernel.h"
#include "olv/kernel/StringUtility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace OLV::EOM::CoreTest {

using olv_test::TempFolder;

namespace CAE = PersistenceFW::CAEData;

inline std::string text(const UnicodeString& value) {
    return StringUtility::baseStringUtilityInstance_24_8().stringFromUString(value, true);
}

// One core service object with every interface it offers.
struct CoreHandles {
    explicit CoreHandles(Kernel& kernel) {
        OLVResult_24_8 result;
        service = kernel.getService(Core::coreServiceName, "", result);
        EXPECT_TRUE(result.succeeded()) << result.toString(1, 1);
        models = narrowTo<IEOMModelServiceInterface>(service);
        geometry = narrowTo<IEOMGeometryServiceInterface>(service);
        factory = narrowTo<IEOMObjectFactoryInterface>(service);
        cache = narrowTo<IEOMProxyCacheInterface>(service);
        registry = narrowTo<IEOMManagerRegistryInterface>(service);
    }

    OLVIService service;
    OLVSmartPointer<IEOMModelServiceInterface> models;
    OLVSmartPointer<IEOMGeometryServiceInterface> geometry;
    OLVSmartPointer<IEOMObjectFactoryInterface> factory;
    OLVSmartPointer<IEOMProxyCacheInterface> cache;
    OLVSmartPointer<IEOMManagerRegistryInterface> registry;
};

// A running kernel with the core; tests hold their handles in members declared after `core` or
// in locals, so that everything is released before the kernel shuts down.
class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override { startKernel(); }
    void TearDown() override { stopKernel(); }

    void startKernel() {
        kernel = std::make_unique<Kernel>();
        core = std::make_unique<CoreHandles>(*kernel);
    }
    // Releases the core handles and shuts the kernel down; the caller has released its own.
    void stopKernel() {
        core.reset();
        if (kernel)
            kernel->shutdown();
        kernel.reset();
    }
    OLVSmartPointer<IEOMModelInterface> newModel(const std::string& name) {
        return core->models->createModel(folder.file(name));
    }
    std::int64_t liveCoreObjects() const {
        return kernel->liveObjectCount(Core::coreComponentName);
    }

    TempFolder folder;
    std::unique_ptr<Kernel> kernel;
    std::unique_ptr<CoreHandles> core;
};

// Runs `action` and returns the EOMException it raises; fails the test when it raises none.
inline EOMException eomErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EOMException& e) {
        return e;
    }
    ADD_FAILURE() << "no EOMException was raised";
    return EOMException();
}

inline OLVSmartPointer<IDynamicPersistentObjectInterface>
storedOf(const OLVSmartPointer<IEOMObjectInterface>& object) {
    return narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
}

// The references an object has now, seen through its service access and not counting the one
// this call takes.
template <class I> std::int32_t referencesOf(const OLVSmartPointer<I>& object) {
    const auto access = narrowTo<OLVIServiceAccess>(object);
    std::int32_t n = 0;
    while (access->compareReferenceCount(n) > 0)
        ++n;
    return n - 1;
}

// A core fixture with one model file, whose root is the parent of the objects a test makes.
class ModelFixture : public CoreFixture {
protected:
    explicit ModelFixture(std::string fileName) : fileName_(std::move(fileName)) {}
    void SetUp() override {
        CoreFixture::SetUp();
        model = newModel(fileName_);
        root = asService(model->getRootObject());
    }
    void TearDown() override {
        root.reset();
        model.reset();
        CoreFixture::TearDown();
    }

    OLVSmartPointer<IEOMModelInterface> model;
    OLVIService root;

private:
    std::string fileName_;
};

} // namespace OLV::EOM::CoreTest
