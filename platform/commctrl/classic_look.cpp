/*
 * Paints the pieces that controls are built from, by filling rectangles with brushes and drawing
 * text in one line. An edge is one or two nested one-pixel rings, each returning the rectangle
 * left inside it; an arrow button fills its face, draws an edge and puts the arrow in what
 * remains. Brushes created here are deleted here, and DC settings changed for text are put back.
 */
#include "commctrl/classic_look.h"

#include <algorithm>

#include "gdi/gdi.h"

namespace pelko::commctrl {

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

// The system owns the brush from GetSysColorBrush, so unlike in FillSolid nothing is deleted.
void FillSysColor(HDC dc, const RECT& rect, int sysColor) { FillRect(dc, &rect, GetSysColorBrush(sysColor)); }

namespace {

// One ring of an edge: the top and left lines in one colour, the bottom and right in another.
RECT Ring(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return r;
  FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
  return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

}  // namespace

RECT DrawEdge3d(HDC dc, const RECT& rect, Edge edge) {
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), highlight = GetSysColor(COLOR_3DHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  switch (edge) {
    case Edge::Raised:
      // The nested call runs first and draws the outer ring; its result is the rectangle for the
      // inner one.
      return Ring(dc, Ring(dc, rect, light, dark), highlight, shadow);
    case Edge::Sunken:
      return Ring(dc, Ring(dc, rect, shadow, highlight), dark, light);
    case Edge::RaisedThin:
      return Ring(dc, rect, highlight, shadow);
    case Edge::SunkenThin:
      return Ring(dc, rect, shadow, highlight);
  }
  return rect;
}

void DrawArrow(HDC dc, const RECT& rect, Arrow direction, COLORREF color) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const bool vertical = direction == Arrow::Up || direction == Arrow::Down;
  // Half the base of the triangle; its height is one more than that.
  const int half = std::max(1, (std::min(w, h) - 4) / 3);
  const int cx = rect.left + w / 2, cy = rect.top + h / 2;
  HBRUSH brush = CreateSolidBrush(color);
  // Each pass draws one line of 2 * i + 1 pixels, from the tip to the base. A 20 by 20 rectangle
  // gives half = 5, so six lines of 1 to 11 pixels.
  for (int i = 0; i <= half; ++i) {
    RECT line;
    if (vertical) {
      const int y = direction == Arrow::Up ? cy - half / 2 + i : cy + half / 2 - i;
      line = RECT{cx - i, y, cx + i + 1, y + 1};
    } else {
      const int x = direction == Arrow::Left ? cx - half / 2 + i : cx + half / 2 - i;
      line = RECT{x, cy - i, x + 1, cy + i + 1};
    }
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

void DrawArrowButton(HDC dc, const RECT& rect, Arrow direction, bool pressed, bool enabled) {
  FillSysColor(dc, rect, COLOR_BTNFACE);
  RECT inside = DrawEdge3d(dc, rect, pressed ? Edge::SunkenThin : Edge::Raised);
  if (pressed) OffsetRect(&inside, 1, 1);
  if (!enabled) {
    // The highlight copy goes first, one pixel down and right, so the grey arrow covers all but
    // its rim and looks etched.
    RECT shadow = inside;
    OffsetRect(&shadow, 1, 1);
    DrawArrow(dc, shadow, direction, GetSysColor(COLOR_3DHIGHLIGHT));
  }
  DrawArrow(dc, inside, direction, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

SIZE TextExtent(HDC dc, std::u16string_view text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.data(), (int)text.size(), &size);
  // An empty text has no width but still reports the font's line height.
  if (text.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    size.cy = tm.tmHeight;
  }
  return size;
}

void DrawLabel(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color) {
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, color);
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX draws an ampersand as itself.
  DrawTextW(dc, text.data(), (int)text.size(), &rect, format | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// The DC is kept but not owned, so this object must be destroyed before the DC is released.
SelectFont::SelectFont(HDC dc, HFONT font) : m_dc(dc), m_old(SelectObject(dc, font)) {}
SelectFont::~SelectFont() { SelectObject(m_dc, m_old); }

}  // namespace pelko::commctrl
