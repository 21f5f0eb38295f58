// 8-bit caption markup (ASCII tags, GR kanji pairs, additional symbols) to
// the UTF-16 caption markup that the layout reads.
#pragma once

#include <string>

#include "base/wintypes.h"

// The face of the ARIB additional symbols (U+5A00 to U+5E5E) and the caption
// face that follows them.
inline constexpr const char16_t* kAdditionalSymbolFace = u"DARVOLT ISDB-T";
inline constexpr const char16_t* kCaptionFace = u"MS PGothic";

// A byte below 0x80 is its own code point.
inline WCHAR AsciiToUnicode(BYTE c) { return static_cast<WCHAR>(c); }

// Converts n bytes of 8-bit markup; pairs may span the whole buffer. A still
// open additional-symbol font is left open at the end.
std::u16string AribMarkupToUnicode(const BYTE* markup, size_t n);
