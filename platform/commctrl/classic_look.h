// The classic look the controls share: 3-D edges in the system colours,
// solid fills, arrow triangles and text in a chosen font.
#pragma once

#include <string_view>

#include "base/wintypes.h"

namespace pelko::commctrl {

enum class Edge {
  Raised,      // a button at rest: two lines, light top-left
  Sunken,      // a field or a pressed button: two lines, dark top-left
  RaisedThin,  // one line, light top-left
  SunkenThin,  // one line, dark top-left
};

enum class Arrow { Up, Down, Left, Right };

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FillSysColor(HDC dc, const RECT& rect, int sysColor);
// Draws the edge on the rectangle's border; answers the rectangle inside it.
RECT DrawEdge3d(HDC dc, const RECT& rect, Edge edge);
// A solid triangle centred in the rectangle, its size following the smaller side.
void DrawArrow(HDC dc, const RECT& rect, Arrow direction, COLORREF color);
// A raised button face (sunken when pressed) with an arrow on it.
void DrawArrowButton(HDC dc, const RECT& rect, Arrow direction, bool pressed, bool enabled);
SIZE TextExtent(HDC dc, std::u16string_view text);
// Text in one line, clipped to the rectangle; `format` takes DT_ alignment flags.
void DrawLabel(HDC dc, std::u16string_view text, RECT rect, UINT format, COLORREF color);

// Selects a font into a DC for the life of the object.
class SelectFont {
 public:
  SelectFont(HDC dc, HFONT font);
  ~SelectFont();
  SelectFont(const SelectFont&) = delete;
  SelectFont& operator=(const SelectFont&) = delete;

 private:
  HDC m_dc;
  HGDIOBJ m_old;
};

}  // namespace pelko::commctrl
