/*
 * Gives the kinds of an OLVAny_24_8 readable names and raises the error for reading a value as the
 * wrong kind.
 */
#include "olv/kernel/OLVAny.h"

#include "KernelInternal.h"

#include <array>

namespace OLV {
namespace {

// Indexed by the variant's alternative index, so the names must stay in the order of the
// alternatives. A missing name would leave a null pointer at the end.
constexpr std::array<const char*, std::variant_size_v<OLVAny_24_8::Value>> kindNames{
    "Empty",         "Bool",           "Int32",          "UInt32",          "Int64",
    "UInt64",        "Real64",         "String",         "UString",         "Int32Sequence",
    "Int64Sequence", "Real64Sequence", "StringSequence", "UStringSequence", "Service"};

} // namespace

const char* OLVAny_24_8::kindName(Kind kind) noexcept {
    const auto index = static_cast<std::size_t>(kind);
    return index < kindNames.size() ? kindNames[index] : "Unknown";
}

// Wanting index 7 from a value of index 2 reports kind Int32, not of kind String.
void OLVAny_24_8::throwKindMismatch(std::size_t wanted) const {
    KernelInternal::raiseSystemError(OLV_ANY_KIND_MISMATCH,
                                     std::string("OLVAny_24_8 holds a value of kind ") +
                                         kindName(kind()) + ", not of kind " +
                                         kindName(static_cast<Kind>(wanted)));
}

} // namespace OLV
