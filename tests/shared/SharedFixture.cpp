#include "SharedFixture.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace shared_test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "olv-shared-XXXXXX").string();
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
    for (const auto& open : models->getOpenModels())
        models->closeModel(open);
    models.reset();
    objectService.reset();
    service.reset();
    kernel.reset();
}

std::ostream& operator<<(std::ostream& out, Raised::Kind kind) {
    switch (kind) {
    case Raised::Kind::Nothing:
        return out << "nothing";
    case Raised::Kind::UserError:
        return out << "user error";
    case Raised::Kind::EOMError:
        return out << "EOMException";
    case Raised::Kind::SystemError:
        return out << "system exception";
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
        return {Raised::Kind::SystemError, e.what(), e.getCode()};
    } catch (const OLVException_24& e) {
        return {Raised::Kind::Other, e.what(), 0};
    }
    return {};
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

} // namespace shared_test

U_NAMESPACE_BEGIN
void PrintTo(const UnicodeString& text, std::ostream* out) {
    *out << '"' << shared_test::utf8(text) << '"';
}
U_NAMESPACE_END
