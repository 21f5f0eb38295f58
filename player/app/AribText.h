// ARIB 8-bit coded text of programme information (event names and texts) to
// UTF-16, with font marks around the additional symbols, which only the
// caption font "DARVOLT ISDB-T" has glyphs for.
#pragma once

#include <afx.h>

#include "TagMark.h"

// Appends a mark before each change between additional symbols and other
// text: the symbol font in symbolColour, then "MS PGothic" in normalColour.
// Decoding stops at a code set it cannot show or at a sequence cut off by the
// end of the bytes; the text so far is the result.
CString DecodeAribText(TagMarkList& marks, const BYTE* bytes, int length, COLORREF normalColour, COLORREF symbolColour);
