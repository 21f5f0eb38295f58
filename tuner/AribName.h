// Station names of the NIT: ARIB STD-B24 8-unit code with the fixed sets
// kanji, alphanumeric, hiragana and katakana, decoded to UTF-16.
#pragma once

#include <string>

#include "base/wintypes.h"

std::u16string AribStringToUnicode(const BYTE* bytes, size_t length);
