// What several test suites share: a temporary folder, what an operation raised, and UTF-8
// conversions for readable expectations.
#pragma once

#include "olv/kernel/OLVSequence.h"
#include "olv/kernel/UnicodeString.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace olv_test {

// A folder of its own under the system's temporary folder, removed with its content.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    std::string file(const std::string& name) const;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// What an operation raised: the member of the kernel's exception family, its text and code.
struct Raised {
    enum class Kind { Nothing, UserError, EOMError, SystemError, Other };
    Kind kind = Kind::Nothing;
    std::string text;
    std::int32_t code = 0;
};
std::ostream& operator<<(std::ostream& out, Raised::Kind kind);

Raised raisedBy(const std::function<void()>& operation);

UnicodeString ustr(const char* utf8);
std::string utf8(const UnicodeString& text);
std::vector<std::string> utf8(const OLV::OLVSequence<UnicodeString>& texts);

} // namespace olv_test
