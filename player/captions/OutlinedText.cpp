/*
 * Draws caption text with GDI by stamping it repeatedly in the outline font and colour at small
 * offsets, then once more in the current font and colour on top. DrawOutlinedText measures the run
 * first and passes it to DrawTextOutline, which takes one table entry per pass. The pass count
 * must not exceed the table's 25 entries, as the lookup does not check its index.
 */
#include "OutlinedText.h"

#include <windows.h>

namespace {

// The wide outline's offsets; the narrow outline uses the first 10 (the eight
// neighbours, then (2, 1) and (1, 2)).
constexpr POINT kOutlineOffsets[25] = {
    {-1, -1}, {1, -1}, {-1, 1}, {1, 1},  {0, -1},  {-1, 0}, {1, 0},  {0, 1}, {2, 1}, {1, 2},  {-1, -2}, {1, -2}, {-2, -1},
    {2, -1},  {-2, 1}, {-1, 2}, {0, -2}, {-2, 0},  {2, 0},  {0, 2},  {3, 0}, {3, 1}, {2, 2},  {0, 3},   {1, 3},
};

}  // namespace

int OutlinePassCount(int outlineType) {
  if (outlineType == -1) return 0;
  return outlineType == 1 ? 25 : 10;
}

void OutlineOffsetRect(RECT* result, int index, const RECT* run) {
  *result = *run;
  OffsetRect(result, kOutlineOffsets[index].x, kOutlineOffsets[index].y);
}

void DrawTextOutline(int outlineType, HDC dc, const RECT* run, const WCHAR* text, int length, HFONT outlineFont,
                     COLORREF outlineColour) {
  const int passes = OutlinePassCount(outlineType);
  if (passes == 0) return;
  HGDIOBJ oldFont = SelectObject(dc, outlineFont);
  const COLORREF oldColour = SetTextColor(dc, outlineColour);
  for (int i = 0; i < passes; ++i) {
    RECT moved;
    OutlineOffsetRect(&moved, i, run);
    TextOutW(dc, moved.left, moved.top, text, length);
  }
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
}

void DrawOutlinedText(RECT* run, HDC dc, int length, const WCHAR* text, HFONT outlineFont, COLORREF outlineColour,
                      int outlineType) {
  // DT_CALCRECT measures without drawing and leaves the top-left corner that TextOutW uses.
  DrawTextW(dc, text, length, run, DT_CALCRECT | DT_NOPREFIX);
  DrawTextOutline(outlineType, dc, run, text, length, outlineFont, outlineColour);
  TextOutW(dc, run->left, run->top, text, length);
}
