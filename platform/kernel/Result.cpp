/*
 * Implements a result value made of a code and an optional detail text that copies share. The
 * detail carries an atomic reference count: copying adds a reference, moving hands it over, and
 * whichever holder lets go last deletes it. A null detail is a normal state, so both counting
 * helpers accept it.
 */
#include "olv/kernel/OLVResult.h"

#include <memory>
#include <utility>

namespace OLV {
namespace {

void acquire(OLVResultDetail* detail) noexcept {
    if (detail)
        detail->references.fetch_add(1, std::memory_order_relaxed);
}

// fetch_sub returns the count before the decrement, so 1 means this was the last holder.
void release(OLVResultDetail* detail) noexcept {
    if (detail && detail->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete detail;
}

} // namespace

OLVResult_24_8::OLVResult_24_8(std::int32_t code, const std::string& detailText) : code_(code) {
    auto detail = std::make_unique<OLVResultDetail>();
    detail->text = detailText;
    // No acquire here: the new detail's initial count has to stand for this object's reference.
    detail_ = detail.release();
}

OLVResult_24_8::OLVResult_24_8(const OLVResult_24_8& other) noexcept
    : code_(other.code_), detail_(other.detail_) {
    acquire(detail_);
}

OLVResult_24_8::OLVResult_24_8(OLVResult_24_8&& other) noexcept
    : code_(other.code_), detail_(std::exchange(other.detail_, nullptr)) {}

OLVResult_24_8& OLVResult_24_8::operator=(const OLVResult_24_8& other) noexcept {
    // Acquiring first keeps self-assignment alive: a count of 1 goes to 2 and back, never to 0.
    acquire(other.detail_);
    release(detail_);
    code_ = other.code_;
    detail_ = other.detail_;
    return *this;
}

OLVResult_24_8& OLVResult_24_8::operator=(OLVResult_24_8&& other) noexcept {
    if (this != &other) {
        release(detail_);
        code_ = other.code_;
        detail_ = std::exchange(other.detail_, nullptr);
    }
    return *this;
}

OLVResult_24_8::~OLVResult_24_8() {
    release(detail_);
}

void OLVResult_24_8::releaseDataReference() noexcept {
    release(std::exchange(detail_, nullptr));
}

// Code 5 without detail at level 1 gives "[code 5] OLV result code 5".
std::string OLVResult_24_8::toString(std::int32_t level, std::int32_t withDetail) const {
    std::string text =
        (withDetail != 0 && detail_) ? detail_->text : "OLV result code " + std::to_string(code_);
    if (level > 0)
        return "[code " + std::to_string(code_) + "] " + text;
    return text;
}

} // namespace OLV
