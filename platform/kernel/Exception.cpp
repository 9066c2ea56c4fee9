/*
 * Implements the exception classes of the kernel and a registry that creates exceptions by type
 * name. Each class overrides throwit, clone, copyData and getTypeCode, so that an exception
 * handled through the base keeps its own type when it is copied or thrown. The registry maps a
 * type name to its creators; registerCreator, unregisterCreator and create share it under one
 * mutex.
 */
#include "olv/kernel/OLVException.h"

#include "KernelInternal.h"
#include "olv/kernel/Kernel.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace OLV {
namespace {

constexpr const char* baseTypeName = "OLV.OLVException";
constexpr const char* silentPolicy = "OLVException";
constexpr const char* logPolicy = "OLVLog";

// The creators registered under one type name, oldest first; the newest one serves. Repeated
// registrations of one creator are counted on its entry, so it stays until the last
// unregistration.
struct CreatorEntry {
    OLVException_24::Creator creator;
    std::int64_t registrations;
};

struct CreatorRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<CreatorEntry>> byName;
};

CreatorRegistry& creatorRegistry() {
    return KernelInternal::leakedInstance<CreatorRegistry>();
}

} // namespace

OLVException_24::OLVException_24(bool heap) : heap_(heap) {}

// A copy is never the heap instance: only the object that a creator or clone allocated may be
// deleted by throwit, and the exception objects that throwit throws are copies.
OLVException_24::OLVException_24(const OLVException_24& other)
    : text_(other.text_), heap_(false), thrown_(other.thrown_) {}

// heap_ is left alone on purpose: it tells how this object was allocated, which assigning new
// contents does not change.
OLVException_24& OLVException_24::operator=(const OLVException_24& other) {
    text_ = other.text_;
    thrown_ = other.thrown_;
    return *this;
}

OLVException_24::~OLVException_24() = default;

std::string OLVException_24::what() const {
    return text_;
}

OLVTypeCode_24_8 OLVException_24::getTypeCode() const {
    return getCachedTypeCode_24_8(baseTypeName, false);
}

// Each class repeats this short override because `this` has the static type of the class there,
// and throwCopy receives that type.
void OLVException_24::throwit(const std::string& policy) {
    throwCopy(this, policy);
}

OLVResult_24_8 OLVException_24::log(bool withCode, int level) const {
    // With the arguments applyErrorPolicy passes, the line ends in "[w=1 l=0]". The type name
    // comes from the virtual getTypeCode, so a derived exception logs under its own name.
    KernelLog::write(getTypeCode().name() + ": " + text_ + " [w=" + (withCode ? "1" : "0") +
                     " l=" + std::to_string(level) + "]");
    return OLVResult_24_8();
}

OLVException_24* OLVException_24::clone() const {
    // The unique_ptr frees the copy if copyData throws. On success the caller gets the bare
    // pointer, and the object is marked as a heap instance.
    auto copy = std::make_unique<OLVException_24>(true);
    copy->copyData(*this);
    return copy.release();
}

// Only the text is taken over. heap_ and thrown_ describe the one object and keep the values its
// constructor gave them.
void OLVException_24::copyData(const OLVException_24& other) {
    text_ = other.text_;
}

OLVResult_24_8 OLVException_24::applyErrorPolicy(const std::string& policy) {
    if (policy == silentPolicy)
        return OLVResult_24_8();
    if (policy == logPolicy)
        return log(true, 0);
    // An unknown policy is reported through the result and not thrown.
    return OLVResult_24_8(OLV_UNKNOWN_ERROR_POLICY, "Unknown error policy \"" + policy + "\"");
}

void OLVException_24::registerCreator(const std::string& typeName, Creator creator) {
    KernelRecords::recordCreatorEvent({typeName, creator, true});
    auto& registry = creatorRegistry();
    std::lock_guard lock(registry.mutex);
    auto& entries = registry.byName[typeName];
    auto found = std::find_if(entries.begin(), entries.end(),
                              [creator](const CreatorEntry& e) { return e.creator == creator; });
    if (found != entries.end())
        ++found->registrations;
    else
        entries.push_back({creator, 1});
}

void OLVException_24::unregisterCreator(const std::string& typeName, Creator creator) {
    // Recorded before the search, so an unregistration that matches nothing is recorded as well.
    KernelRecords::recordCreatorEvent({typeName, creator, false});
    auto& registry = creatorRegistry();
    std::lock_guard lock(registry.mutex);
    auto named = registry.byName.find(typeName);
    if (named == registry.byName.end())
        return;
    auto& entries = named->second;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [creator](const CreatorEntry& e) { return e.creator == creator; });
    if (found != entries.end() && --found->registrations == 0)
        entries.erase(found);
    // A name goes together with its last creator, since create takes back() of the list without
    // testing whether it is empty.
    if (entries.empty())
        registry.byName.erase(named);
}

OLVException_24* OLVException_24::create(const std::string& typeName) {
    Creator creator = nullptr;
    {
        auto& registry = creatorRegistry();
        std::lock_guard lock(registry.mutex);
        auto named = registry.byName.find(typeName);
        if (named != registry.byName.end())
            creator = named->second.back().creator;
    }
    // The creator is called after the lock is released, so it may use the registry itself. A type
    // name without a creator gives null.
    return creator ? creator() : nullptr;
}

OLVUserException_24::~OLVUserException_24() = default;

OLVTypeCode_24_8 OLVUserException_24::getTypeCode() const {
    return getCachedTypeCode_24_8(typeName, false);
}

void OLVUserException_24::throwit(const std::string& policy) {
    throwCopy(this, policy);
}

OLVException_24* OLVUserException_24::clone() const {
    auto copy = std::make_unique<OLVUserException_24>(true);
    copy->copyData(*this);
    return copy.release();
}

void OLVUserException_24::copyData(const OLVException_24& other) {
    OLVException_24::copyData(other);
}

OLVSystemException_24::OLVSystemException_24(std::int32_t code, const std::string& text, bool heap)
    : OLVException_24(heap), code_(code) {
    setText(text);
}

OLVSystemException_24::~OLVSystemException_24() = default;

OLVTypeCode_24_8 OLVSystemException_24::getTypeCode() const {
    return getCachedTypeCode_24_8(typeName, false);
}

void OLVSystemException_24::throwit(const std::string& policy) {
    throwCopy(this, policy);
}

OLVException_24* OLVSystemException_24::clone() const {
    auto copy = std::make_unique<OLVSystemException_24>(true);
    copy->copyData(*this);
    return copy.release();
}

void OLVSystemException_24::copyData(const OLVException_24& other) {
    OLVException_24::copyData(other);
    // The argument may be another kind of exception, which has no code; then only the text is
    // copied and code_ stays as it was.
    if (const auto* system = dynamic_cast<const OLVSystemException_24*>(&other))
        code_ = system->code_;
}

} // namespace OLV
