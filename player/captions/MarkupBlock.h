// The lines of one text block of the video window (captions or on-screen
// text), laid out to the window's width, with the rectangles they covered
// when last painted.
#pragma once

#include <vector>

#include "MarkupLines.h"
#include "base/wintypes.h"

class CTextStyle;

class CMarkupBlock {
 public:
  CMarkupBlock() { m_paintedRects.reserve(100); }
  CMarkupBlock(const CMarkupBlock&) = delete;
  CMarkupBlock& operator=(const CMarkupBlock&) = delete;

  // Paints clones of the lines one below the other, lineStep apart, each
  // aligned in a blockWidth-wide column centred in box; box grows to hold
  // what was painted. The text is drawn in the font the caller selected into
  // dc, the outline in outlineFont; with target and style the lines are
  // rasterized at 8 subsamples, else drawn with GDI.
  void Draw(HDC dc, const BITMAP* target, CTextStyle* style, RECT* box, int lineStep, int fontHeight,
            COLORREF textColour, HFONT outlineFont, COLORREF outlineColour, int outlineType, COLORREF shadowColour,
            DWORD glyphBackground, UINT alignment, int blockWidth);

  // The widest line and the greatest text height of the lines in the font
  // selected into dc.
  int GetWidth(HDC dc) const { return GetMaxLineWidth(dc, m_lines); }
  int GetLineHeight(HDC dc) const { return GetMaxHeightLine(dc, m_lines); }

  CMarkupLines m_lines;
  std::vector<RECT> m_paintedRects;  // one per line, as last painted
};
