// The exception types of the object model and the two ways components raise errors.
//
// EOMException (with the result code that caused it) and DependencyManagerException carry an
// `errorCode`; FileNoAccessException and IncompatiblePathsException carry a `detail` text. Their
// creators are registered with the kernel by a registrar that every source unit including this
// header holds, and unregistered when the unit's library unloads.
//
//   OLV::OLVResult_24_8 r = container->findObjects(query, found);
//   if (r.failed())
//       OLV::EOM::throwFromResult(r);                 // EOMException, errorCode = r.code()
//   OLV::EOM::throwUserError("Not allowed here", "", "", "", "");   // OLVUserException_24
#pragma once

#include "olv/kernel/OLVException.h"
#include "olv/kernel/UnicodeString.h"

#include <cstdint>
#include <string>

namespace OLV::EOM {

// The behaviour shared by the exception types that add one member: copying, clone and copyData
// carry the member; throwit throws a copy of the most derived type.
template <class Derived, class Member> class OLVUserExceptionWith : public OLVUserException_24 {
public:
    explicit OLVUserExceptionWith(bool heap) : OLVUserException_24(heap) {}
    OLVUserExceptionWith(const OLVUserExceptionWith&) = default;

    OLVTypeCode_24_8 getTypeCode() const override { return getCachedTypeCode_24_8(Derived::typeName, false); }
    [[noreturn]] void throwit(const std::string& policy) override {
        throwCopy(static_cast<Derived*>(this), policy);
    }
    // The clone lives on the heap and says so, so that throwit deletes it (a copy never carries
    // the heap flag).
    OLVException_24* clone() const override {
        auto* copy = new Derived(true);
        copy->copyData(*this);
        return copy;
    }
protected:
    void copyData(const OLVException_24& other) override {
        OLVUserException_24::copyData(other);
        member() = static_cast<const Derived&>(other).member();
    }

private:
    Member& member() { return static_cast<Derived*>(this)->memberValue(); }
    const Member& member() const { return static_cast<const Derived*>(this)->memberValue(); }
};

class OLV_API EOMException : public OLVUserExceptionWith<EOMException, std::int32_t> {
public:
    static constexpr const char* typeName = "OLV.EOM.EOMException";
    explicit EOMException(bool heap = false) : OLVUserExceptionWith(heap) {}
    EOMException(const EOMException&) = default;
    ~EOMException() override;
    // The creator registered with the kernel: a new heap instance, or null.
    static OLVException_24* create();

    std::int32_t errorCode = 0;
    std::int32_t& memberValue() { return errorCode; }
    const std::int32_t& memberValue() const { return errorCode; }
};

class OLV_API DependencyManagerException : public OLVUserExceptionWith<DependencyManagerException, std::int32_t> {
public:
    static constexpr const char* typeName = "OLV.EOM.DependencyManagerException";
    explicit DependencyManagerException(bool heap = false) : OLVUserExceptionWith(heap) {}
    DependencyManagerException(const DependencyManagerException&) = default;
    ~DependencyManagerException() override;
    // The creator registered with the kernel: a new heap instance, or null.
    static OLVException_24* create();

    std::int32_t errorCode = 0;
    std::int32_t& memberValue() { return errorCode; }
    const std::int32_t& memberValue() const { return errorCode; }
};

// A failing result as an EOMException: errorCode is the result's code, the text its
// toString(0, 1). Never returns.
[[noreturn]] OLV_API void throwFromResult(const OLVResult_24_8& result);
// An EOMException with a code and a text of our own. Never returns.
[[noreturn]] OLV_API void throwEOMError(std::int32_t code, const std::string& text);
// A plain OLVUserException_24 whose text is the message followed by each non-empty part after
// one blank. Never returns.
[[noreturn]] OLV_API void throwUserError(const UnicodeString& message, const UnicodeString& part1,
                                         const UnicodeString& part2, const UnicodeString& part3,
                                         const UnicodeString& part4);

} // namespace OLV::EOM

namespace OLV::Util::SystemUtils {

class OLV_API FileNoAccessException : public EOM::OLVUserExceptionWith<FileNoAccessException, UnicodeString> {
public:
    static constexpr const char* typeName = "OLV.Util.SystemUtils.FileNoAccessException";
    explicit FileNoAccessException(bool heap = false) : OLVUserExceptionWith(heap) {}
    FileNoAccessException(const FileNoAccessException&) = default;
    ~FileNoAccessException() override;
    // The creator registered with the kernel: a new heap instance, or null.
    static OLVException_24* create();

    UnicodeString detail;
    UnicodeString& memberValue() { return detail; }
    const UnicodeString& memberValue() const { return detail; }
};

class OLV_API IncompatiblePathsException : public EOM::OLVUserExceptionWith<IncompatiblePathsException, UnicodeString> {
public:
    static constexpr const char* typeName = "OLV.Util.SystemUtils.IncompatiblePathsException";
    explicit IncompatiblePathsException(bool heap = false) : OLVUserExceptionWith(heap) {}
    IncompatiblePathsException(const IncompatiblePathsException&) = default;
    ~IncompatiblePathsException() override;
    // The creator registered with the kernel: a new heap instance, or null.
    static OLVException_24* create();

    UnicodeString detail;
    UnicodeString& memberValue() { return detail; }
    const UnicodeString& memberValue() const { return detail; }
};

} // namespace OLV::Util::SystemUtils

namespace OLV::EOM::detail {

// Registers the four creators for the lifetime of one source unit, in this order, and
// unregisters them in reverse.
struct ExceptionCreatorRegistrar {
    ExceptionCreatorRegistrar() {
        OLVException_24::registerCreator(DependencyManagerException::typeName, &DependencyManagerException::create);
        OLVException_24::registerCreator(EOMException::typeName, &EOMException::create);
        OLVException_24::registerCreator(Util::SystemUtils::FileNoAccessException::typeName,
                                         &Util::SystemUtils::FileNoAccessException::create);
        OLVException_24::registerCreator(Util::SystemUtils::IncompatiblePathsException::typeName,
                                         &Util::SystemUtils::IncompatiblePathsException::create);
    }
    ~ExceptionCreatorRegistrar() {
        OLVException_24::unregisterCreator(Util::SystemUtils::IncompatiblePathsException::typeName,
                                           &Util::SystemUtils::IncompatiblePathsException::create);
        OLVException_24::unregisterCreator(Util::SystemUtils::FileNoAccessException::typeName,
                                           &Util::SystemUtils::FileNoAccessException::create);
        OLVException_24::unregisterCreator(EOMException::typeName, &EOMException::create);
        OLVException_24::unregisterCreator(DependencyManagerException::typeName, &DependencyManagerException::create);
    }
};

} // namespace OLV::EOM::detail

namespace {
const OLV::EOM::detail::ExceptionCreatorRegistrar olvExceptionCreatorRegistrar;
} // namespace
