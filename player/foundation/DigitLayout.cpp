/*
 * Turns a time text into glyph numbers and left edges in one pass, with x carried from character
 * to character. A null text gives an empty list.
 */
#include "DigitLayout.h"

namespace {

constexpr int kFirstX = 3;
constexpr int kSpaceWidth = 4;
constexpr int kGlyphGap = 2;

}  // namespace

int DigitGlyphIndex(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c == u':') return 10;
  if (c == u'/') return 11;
  return -1;
}

std::vector<DigitPlace> LayOutDigits(LPCWSTR text, const int (&widths)[kDigitGlyphs]) {
  std::vector<DigitPlace> places;
  int x = kFirstX;
  for (; text != nullptr && *text != 0; ++text) {
    if (*text == u' ') {
      x += kSpaceWidth;
      continue;
    }
    const int glyph = DigitGlyphIndex(*text);
    if (glyph < 0) break;
    if (widths[glyph] < 0) continue;
    // With all widths 8, "1:2" is placed at x 3, 13 and 23.
    places.push_back({glyph, x});
    x += widths[glyph] + kGlyphGap;
  }
  return places;
}
