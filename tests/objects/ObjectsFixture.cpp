/*
 * Sets up and tears down the kernel world that the object tests run in. World's constructor
 * fetches each service from the kernel by name and narrows it to the interface the tests call, and
 * its destructor releases them in reverse before shutting the kernel down. ObjectsTest adds one
 * new model in its own folder, and the free helpers reach through an object to its stored
 * attributes.
 */
#include "ObjectsFixture.h"

#include "olv/eom/core/CoreVocabulary.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace objects_test {

namespace {

OLVIService serviceNamed(Kernel& kernel, const std::string& name) {
    OLVResult_24_8 result;
    OLVIService service = kernel.getService(name, result);
    // A service that cannot be had throws here with the kernel's own result text, so the failure
    // names the service.
    if (service.isNull())
        throw std::runtime_error("service " + name + " unavailable: " + result.toString(0, 1));
    return service;
}

} // namespace

World::World()
    : objectService_(
          narrowTo<IEOMObjectServiceInterface>(serviceNamed(kernel_, "OLV.EOM.SharedAdapter"))),
      models_(narrowTo<IEOMModelServiceInterface>(serviceNamed(kernel_, Core::coreServiceName))),
      geometry_(
          narrowTo<IEOMGeometryServiceInterface>(serviceNamed(kernel_, Core::coreServiceName))) {}

World::~World() {
    // Closing goes through models_, so leftover models are closed before that pointer is released.
    for (const auto& open : models_->getOpenModels())
        models_->closeModel(open);
    geometry_.reset();
    models_.reset();
    objectService_.reset();
    kernel_.shutdown();
}

OLVSmartPointer<IEOMModelInterface> World::createModel(const std::string& path) {
    return models_->createModel(path);
}

OLVSmartPointer<IEOMModelInterface> World::openModel(const std::string& path) {
    return models_->openModel(path);
}

OLVSmartPointer<IEOMObjectManagerInterface> World::manager(const char16_t* typeName) {
    return objectService_->getManager(OLV_USTR_ALIAS(typeName));
}

ObjectsTest::ObjectsTest() : modelPath(folder.file("objects.olvm")) {
    world.emplace();
    model = world->createModel(modelPath);
}

ObjectsTest::~ObjectsTest() {
    // The model handle goes before its kernel; folder is destroyed after this body, once both are
    // gone.
    model.reset();
    world.reset();
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
storedOf(const OLVSmartPointer<IEOMObjectInterface>& object) {
    return narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
}

AttributeValue attributeOf(const OLVSmartPointer<IEOMObjectInterface>& object,
                           const char16_t* name) {
    return storedOf(object)->getAttributeValue(OLV_USTR_ALIAS(name));
}

std::string notImplementedMessage(const std::string& interfaceName) {
    return narrowFailureMessage(interfaceName, OLV_INTERFACE_NOT_FOUND);
}

} // namespace objects_test

// GoogleTest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of
// UnicodeString.
U_NAMESPACE_BEGIN
void PrintTo(const UnicodeString& text, std::ostream* out) {
    *out << '"' << objects_test::utf8(text) << '"';
}
U_NAMESPACE_END
