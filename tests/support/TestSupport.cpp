/*
 * Gives the test suites a scratch folder, a way to turn a thrown framework exception into a value,
 * and UTF-8 text conversions. A TempFolder makes its directory on construction and deletes it with
 * its content on destruction, so paths from file() are of use only while it lives. raisedBy runs
 * an operation and returns the outcome as a Raised, whose kind the stream operator prints in
 * words.
 */
#include "TestSupport.h"

#include "olv/eom/EOMExceptions.h"

#include <cstdlib>
#include <stdexcept>

namespace olv_test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "olv-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error_code, remove_all reports a failure instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const { return (path_ / name).string(); }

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

// Handlers are tried in order, so OLVException_24 stands last and takes what the three before it
// let pass. Exceptions outside these four types go on to the caller.
Raised raisedBy(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const OLV::EOM::EOMException& e) {
        return {Raised::Kind::EOMError, e.what(), e.errorCode};
    } catch (const OLV::OLVUserException_24& e) {
        return {Raised::Kind::UserError, e.what(), 0};
    } catch (const OLV::OLVSystemException_24& e) {
        return {Raised::Kind::SystemError, e.what(), e.getCode()};
    } catch (const OLV::OLVException_24& e) {
        return {Raised::Kind::Other, e.what(), 0};
    }
    return {};
}

UnicodeString ustr(const char* utf8Text) { return UnicodeString::fromUTF8(utf8Text); }

std::string utf8(const UnicodeString& text) {
    std::string out;
    return text.toUTF8String(out);
}

std::vector<std::string> utf8(const OLV::OLVSequence<UnicodeString>& texts) {
    std::vector<std::string> out;
    for (const UnicodeString& text : texts)
        out.push_back(utf8(text));
    return out;
}

} // namespace olv_test
