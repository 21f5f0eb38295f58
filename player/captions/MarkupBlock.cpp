/*
 * Paints a block's lines from top to bottom into a centred column, recording the rectangle each
 * one covered. The box passed in is both the place to paint and the result.
 */
#include "MarkupBlock.h"

#include <windows.h>

void CMarkupBlock::Draw(HDC dc, const BITMAP* target, CTextStyle* style, RECT* box, int lineStep, int fontHeight,
                        COLORREF textColour, HFONT outlineFont, COLORREF outlineColour, int outlineType,
                        COLORREF shadowColour, DWORD glyphBackground, UINT alignment, int blockWidth) {
  m_paintedRects.clear();
  // Painting changes a line's state: the block's own lines stay untouched.
  CMarkupLines clones;
  clones.Assign(m_lines);
  SetTextColor(dc, textColour);
  SetMapMode(dc, MM_TEXT);
  SetBkMode(dc, TRANSPARENT);

  int shift = static_cast<int>(box->right - box->left - blockWidth) >> 1;
  if (shift < 0) ++shift;
  box->left += shift;
  box->right = box->left + blockWidth;
  // Lines are placed from this copy, so growing box in the loop does not move the lines that
  // follow.
  RECT lineBox = *box;
  for (const auto& line : clones) {
    RECT painted;
    line->Paint(target, style, dc, &lineBox, &painted, fontHeight, outlineFont, textColour, outlineColour,
                outlineType, shadowColour, glyphBackground, alignment, 2);
    // One entry is added per line, in line order, so an index into m_paintedRects matches the
    // line's index.
    m_paintedRects.push_back(painted);
    UnionRect(box, box, &painted);
    OffsetRect(&lineBox, 0, lineStep);
  }
}
