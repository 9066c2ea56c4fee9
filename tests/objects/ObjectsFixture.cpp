#include "ObjectsFixture.h"

#include "olv/eom/core/CoreVocabulary.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace objects_test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "olv-objects-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return (path_ / name).string();
}

namespace {

OLVIService serviceNamed(Kernel& kernel, const std::string& name) {
    OLVResult_24_8 result;
    OLVIService service = kernel.getService(name, result);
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
    model.reset();
    world.reset();
}

std::ostream& operator<<(std::ostream& out, Raised::Kind kind) {
    switch (kind) {
    case Raised::Kind::Nothing:
        return out << "nothing";
    case Raised::Kind::UserError:
        return out << "user error";
    case Raised::Kind::EOMError:
        return out << "EOMException";
    case Raised::Kind::NarrowingFailure:
        return out << "narrowing failure";
    case Raised::Kind::Other:
        return out << "another exception";
    }
    return out;
}

Raised raisedBy(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const EOMException& e) {
        return {Raised::Kind::EOMError, e.what(), e.errorCode};
    } catch (const OLVUserException_24& e) {
        return {Raised::Kind::UserError, e.what(), 0};
    } catch (const OLVSystemException_24& e) {
        return {Raised::Kind::NarrowingFailure, e.what(), e.getCode()};
    } catch (const OLVException_24& e) {
        return {Raised::Kind::Other, e.what(), 0};
    }
    return {};
}

OLVSmartPointer<IDynamicPersistentObjectInterface>
storedOf(const OLVSmartPointer<IEOMObjectInterface>& object) {
    return narrowTo<IDynamicPersistentObjectInterface>(object->getDynObject());
}

AttributeValue attributeOf(const OLVSmartPointer<IEOMObjectInterface>& object,
                           const char16_t* name) {
    return storedOf(object)->getAttributeValue(OLV_USTR_ALIAS(name));
}

UnicodeString ustr(const char* utf8Text) {
    return UnicodeString::fromUTF8(utf8Text);
}

std::string utf8(const UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

std::vector<std::string> utf8(const OLVSequence<UnicodeString>& texts) {
    std::vector<std::string> out;
    for (const UnicodeString& text : texts)
        out.push_back(utf8(text));
    return out;
}

std::string notImplementedMessage(const std::string& interfaceName) {
    return narrowFailureMessage(interfaceName, OLV_INTERFACE_NOT_FOUND);
}

} // namespace objects_test

U_NAMESPACE_BEGIN
void PrintTo(const UnicodeString& text, std::ostream* out) {
    *out << '"' << objects_test::utf8(text) << '"';
}
U_NAMESPACE_END
