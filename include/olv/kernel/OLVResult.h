// OLVResult_24_8: the status of a framework call.
//
// A 32-bit code, 0 meaning success, with an optional reference-counted detail text. Copies share
// the detail.
//
//   OLV::OLVResult_24_8 r = container->removeObject(object);
//   if (r.failed())
//       OLV::EOM::throwFromResult(r);     // EOMException carrying r.code() and r.toString(0, 1)
#pragma once

#include "olv/kernel/Export.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace OLV {

struct OLVResultDetail {
    std::atomic<std::int32_t> references{1};
    std::string text;
};

class OLV_API OLVResult_24_8 {
public:
    OLVResult_24_8() noexcept = default;
    explicit OLVResult_24_8(std::int32_t code) noexcept : code_(code) {}
    OLVResult_24_8(std::int32_t code, const std::string& detailText);
    OLVResult_24_8(const OLVResult_24_8& other) noexcept;
    OLVResult_24_8(OLVResult_24_8&& other) noexcept;
    OLVResult_24_8& operator=(const OLVResult_24_8& other) noexcept;
    OLVResult_24_8& operator=(OLVResult_24_8&& other) noexcept;
    ~OLVResult_24_8();

    std::int32_t code() const noexcept { return code_; }
    bool succeeded() const noexcept { return code_ == 0; }
    bool failed() const noexcept { return code_ != 0; }
    bool hasDetail() const noexcept { return detail_ != nullptr; }
    const OLVResultDetail* detail() const noexcept { return detail_; }

    // Gives up the detail (the code stays).
    void releaseDataReference() noexcept;

    // The result as text. With `level` 0 the text is the detail alone (or "OLV result code N"
    // when there is none); a higher level prefixes "[code N] ". With `withDetail` 0 the detail is
    // left out and only the code is described.
    std::string toString(std::int32_t level, std::int32_t withDetail) const;

private:
    std::int32_t code_ = 0;
    OLVResultDetail* detail_ = nullptr;
};

} // namespace OLV
