/*
 * Converts text between UTF-8 strings and ICU's UTF-16 strings. Both directions accept ill-formed
 * input: towards UTF-16 it becomes U+FFFD, towards UTF-8 the caller chooses between U+FFFD and
 * dropping it.
 */
#include "olv/kernel/StringUtility.h"

#include "KernelInternal.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>
#include <new>

namespace OLV::StringUtility {

UnicodeString BaseStringUtility_24_8::ustringFromString(const std::string& utf8) const {
    // ICU lengths are signed 32-bit, so a longer text would be cut or turned negative by the cast
    // below.
    if (utf8.size() > static_cast<std::size_t>(INT32_MAX))
        KernelInternal::raiseSystemError(0, "A text of " + std::to_string(utf8.size()) +
                                                " bytes is too long for a UnicodeString");
    // ICU replaces every ill-formed sequence by U+FFFD; the explicit length keeps embedded NULs.
    UnicodeString text = UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    // ICU reports a failed allocation by a bogus string instead of an exception.
    if (text.isBogus())
        throw std::bad_alloc();
    return text;
}

std::string BaseStringUtility_24_8::stringFromUString(const UnicodeString& text,
                                                      bool replaceInvalid) const {
    std::string utf8;
    const char16_t* units = text.getBuffer();
    const std::int32_t length = text.length();
    // ICU gives a null buffer for a bogus string, which thus converts to an empty text.
    if (!units)
        return utf8;
    utf8.reserve(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        // Advances i by one unit, or by two for a valid pair, so a surrogate left in c is an
        // unpaired one.
        U16_NEXT(units, i, length, c);
        if (U_IS_SURROGATE(c)) {
            if (!replaceInvalid)
                continue;
            c = 0xFFFD;
        }
        char bytes[U8_MAX_LENGTH];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, c);
        utf8.append(bytes, static_cast<std::size_t>(n));
    }
    return utf8;
}

BaseStringUtility_24_8& baseStringUtilityInstance_24_8() {
    static BaseStringUtility_24_8 instance;
    return instance;
}

} // namespace OLV::StringUtility
