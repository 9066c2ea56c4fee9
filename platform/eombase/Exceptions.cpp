/*
 * Builds the object model's exceptions and sends them off: each throwing helper fills a local
 * exception with its text, and a code where it has one, and ends in that object's throwit call.
 * The create functions serve the kernel's registry instead and hand out heap instances of their
 * own class.
 */
#include "olv/eom/EOMExceptions.h"

#include "olv/kernel/StringUtility.h"

#include <new>

namespace OLV::EOM {
namespace {

// The creators hand out a heap instance; a failed allocation is answered with null instead of
// an exception, as the kernel's registry expects of a creator.
template <class E> OLVException_24* createOnHeap() {
    return new (std::nothrow) E(true);
}

} // namespace

EOMException::~EOMException() = default;
OLVException_24* EOMException::create() {
    return createOnHeap<EOMException>();
}

DependencyManagerException::~DependencyManagerException() = default;
OLVException_24* DependencyManagerException::create() {
    return createOnHeap<DependencyManagerException>();
}

void throwFromResult(const OLVResult_24_8& result) {
    EOMException e(false);
    e.errorCode = result.code();
    e.setText(result.toString(0, 1));
    e.throwit("OLVException");
}

void throwEOMError(std::int32_t code, const std::string& text) {
    EOMException e(false);
    e.errorCode = code;
    e.setText(text);
    e.throwit("OLVException");
}

void throwUserError(const UnicodeString& message, const UnicodeString& part1,
                    const UnicodeString& part2, const UnicodeString& part3,
                    const UnicodeString& part4) {
    UnicodeString text;
    if (!message.isEmpty())
        text += message;
    // Empty parts add neither text nor a space, so the message "Cannot open" with the parts "a",
    // "", "b" and "" becomes "Cannot open a b".
    for (const UnicodeString* part : {&part1, &part2, &part3, &part4})
        if (!part->isEmpty())
            text.append(UChar(u' ')).append(*part);
    OLVUserException_24 e(false);
    e.setText(StringUtility::baseStringUtilityInstance_24_8().stringFromUString(text, true));
    e.throwit("OLVException");
}

} // namespace OLV::EOM

namespace OLV::Util::SystemUtils {

FileNoAccessException::~FileNoAccessException() = default;
OLVException_24* FileNoAccessException::create() {
    // The template sits in an unnamed namespace inside OLV::EOM; the qualified name reaches it
    // because both namespaces are in this translation unit.
    return EOM::createOnHeap<FileNoAccessException>();
}

IncompatiblePathsException::~IncompatiblePathsException() = default;
OLVException_24* IncompatiblePathsException::create() {
    return EOM::createOnHeap<IncompatiblePathsException>();
}

} // namespace OLV::Util::SystemUtils
