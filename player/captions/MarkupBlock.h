// The lines of one text block of the video window (captions or on-screen
// text), laid out to the window's width.
#pragma once

#include "MarkupLines.h"
#include "base/wintypes.h"

class CMarkupBlock {
 public:
  CMarkupBlock() = default;
  CMarkupBlock(const CMarkupBlock&) = delete;
  CMarkupBlock& operator=(const CMarkupBlock&) = delete;

  // The widest line and the greatest text height of the lines in the font
  // selected into dc.
  int GetWidth(HDC dc) const { return GetMaxLineWidth(dc, m_lines); }
  int GetLineHeight(HDC dc) const { return GetMaxHeightLine(dc, m_lines); }

  CMarkupLines m_lines;
};
