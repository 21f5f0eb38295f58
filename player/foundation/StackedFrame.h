// The frame of a stacked dialog or page: five bitmap strips (top, bottom,
// left, background, right) painted around the client area, and the window
// region cut from the top and bottom strips.
#pragma once

#include <windows.h>

#include "gdi/unique_gdi_object.h"

class StackedFrame {
 public:
  // Takes the strips (any may be null) and measures them.
  void SetBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                  COLORREF transparent);

  // Background stretched over the client, then top, bottom, left and right;
  // a missing background leaves `fill` behind the strips.
  void Paint(HDC dc, int width, int height, COLORREF fill) const;
  // As wide as the top strip (the whole width without one), the top and
  // bottom edges following the strips' shape; null when no strip is set.
  HRGN CreateRegion(int width, int height) const;

  int TopWidth() const { return m_topWidth; }
  int TopHeight() const { return m_topHeight; }
  int BottomHeight() const { return m_bottomHeight; }
  int LeftWidth() const { return m_leftWidth; }
  int LeftHeight() const { return m_leftHeight; }
  int RightWidth() const { return m_rightWidth; }
  bool HasBackground() const { return static_cast<bool>(m_background); }

 private:
  UniqueGdiObject<HBITMAP> m_top, m_bottom, m_left, m_background, m_right;
  COLORREF m_transparent = 0;
  int m_topWidth = 0;
  int m_topHeight = 0;
  int m_bottomHeight = 0;
  int m_leftWidth = 0;
  int m_leftHeight = 0;
  int m_rightWidth = 0;
};
