// UnicodeString, the string of the object model: ICU's UTF-16 string.
#pragma once

#include <unicode/unistr.h>

using icu::UnicodeString;

// A read-only alias of a static UTF-16 literal: no heap storage, and a change made to a copy
// goes to that copy only.
#define OLV_USTR_ALIAS(literal) UnicodeString(true, literal, -1)
