/*
 * Paints a frame from five bitmap strips and builds a window region that matches it. SetBitmaps
 * measures the strips once, and both Paint and CreateRegion work from those stored sizes, so it
 * has to run before them. While no strip is set the sizes are 0, Paint only fills the area and
 * CreateRegion returns null.
 */
#include "StackedFrame.h"

#include "SkinRegions.h"

namespace {

SIZE BitmapSize(HBITMAP bitmap) {
  // Zeroed, so a null bitmap measures 0 by 0 and takes no room in the layout.
  BITMAP info{};
  if (bitmap != nullptr) GetObjectW(bitmap, sizeof info, &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

void Stretch(HDC dc, HDC memory, HBITMAP bitmap, int x, int y, int width, int height, int srcWidth, int srcHeight) {
  // The side strips get a negative height when the window is lower than the top and bottom strips
  // together; they are then left out.
  if (bitmap == nullptr || width <= 0 || height <= 0) return;
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(dc, x, y, width, height, memory, 0, 0, srcWidth, srcHeight, SRCCOPY);
  // Puts the earlier bitmap back, because a bitmap still selected into a DC can't be deleted or
  // selected into another.
  SelectObject(memory, old);
}

}  // namespace

void StackedFrame::SetBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                              COLORREF transparent) {
  m_top.Reset(top);
  m_bottom.Reset(bottom);
  m_left.Reset(left);
  m_background.Reset(background);
  m_right.Reset(right);
  m_transparent = transparent;
  const SIZE topSize = BitmapSize(top), leftSize = BitmapSize(left);
  m_topWidth = topSize.cx;
  m_topHeight = topSize.cy;
  m_bottomHeight = BitmapSize(bottom).cy;
  m_leftWidth = leftSize.cx;
  m_leftHeight = leftSize.cy;
  m_rightWidth = BitmapSize(right).cx;
}

void StackedFrame::Paint(HDC dc, int width, int height, COLORREF fill) const {
  HDC memory = CreateCompatibleDC(dc);
  if (m_background) {
    const SIZE size = BitmapSize(m_background.Get());
    Stretch(dc, memory, m_background.Get(), 0, 0, width, height, size.cx, size.cy);
  } else {
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  // The bottom strip is as wide as the top one, the right as tall as the left.
  const int sides = height - m_topHeight - m_bottomHeight;
  Stretch(dc, memory, m_top.Get(), 0, 0, width, m_topHeight, m_topWidth, m_topHeight);
  Stretch(dc, memory, m_bottom.Get(), 0, height - m_bottomHeight, width, m_bottomHeight, m_topWidth, m_bottomHeight);
  Stretch(dc, memory, m_left.Get(), 0, m_topHeight, m_leftWidth, sides, m_leftWidth, m_leftHeight);
  Stretch(dc, memory, m_right.Get(), width - m_rightWidth, m_topHeight, m_rightWidth, sides, m_rightWidth,
          m_leftHeight);
  DeleteDC(memory);
}

HRGN StackedFrame::CreateRegion(int width, int height) const {
  if (!m_top && !m_bottom) return nullptr;
  const int regionWidth = m_top ? m_topWidth : width;
  // Starts with the plain band between the strips: at height 200 with a top of 30 and a bottom of
  // 20 it runs from y = 30 to 180. The strips' own shapes are added to it below.
  HRGN region = CreateRectRgn(0, m_topHeight, regionWidth, height - m_bottomHeight);
  for (HBITMAP strip : {m_top.Get(), m_bottom.Get()}) {
    if (strip == nullptr) continue;
    UniqueGdiObject<HRGN> part(CreateSkinRegion(strip, m_transparent));
    if (!part) continue;
    // Shifts the bottom strip's shape down to its place in the window, by 200 - 20 = 180 in the
    // same example.
    if (strip == m_bottom.Get()) OffsetRgn(part.Get(), 0, height - m_bottomHeight);
    CombineRgn(region, region, part.Get(), RGN_OR);
  }
  // The caller owns this region and must delete it or hand it on.
  return region;
}
