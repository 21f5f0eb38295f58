// Where the time display puts its digit glyphs: from x = 3, each glyph 2
// pixels after the one before, a space 4 pixels; the text ends at the first
// character that has no glyph.
#pragma once

#include <windows.h>

#include <vector>

constexpr int kDigitGlyphs = 12;  // "0" to "9", ":", "/"
constexpr int kDigitTop = 2;

struct DigitPlace {
  int glyph;
  int x;
};

// The glyph of a character: 0-9, 10 for ":", 11 for "/"; -1 for any other.
int DigitGlyphIndex(WCHAR c);
// The glyphs of text and their left edges; widths[i] < 0 marks a glyph
// never set, which is skipped without taking room.
std::vector<DigitPlace> LayOutDigits(LPCWSTR text, const int (&widths)[kDigitGlyphs]);
