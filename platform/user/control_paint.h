// The classic look the standard controls share: 3-D edges, the colours a
// parent chooses through WM_CTLCOLOR*, text in the control's font with the
// disabled grey, and painting into a DC given in WM_PAINT's wParam.
#pragma once

#include <string>

#include "base/wintypes.h"
#include "display/paint.h"

namespace pelko::user {

enum class Edge { Raised, Sunken, Pushed, Etched, Field };

// Draws the edge inside `rect` and shrinks `rect` to what it encloses.
void DrawControlEdge(HDC dc, RECT& rect, Edge edge);
void FillWithSysColor(HDC dc, const RECT& rect, int colorIndex);
// Asks the parent for the control's colours (message WM_CTLCOLOR*), setting
// the DC's text and background colours; the parent's brush, or the default.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);
// Text drawn enabled, or embossed grey when the control is disabled.
void DrawControlText(HDC dc, LPCWSTR text, RECT rect, UINT format, bool enabled);
// The text a window holds.
std::u16string WindowText(HWND window);

// A control's WM_PAINT: the DC from wParam when one is given, otherwise
// BeginPaint's; the control's font is selected for the scope.
class ControlPaint {
 public:
  ControlPaint(HWND control, WPARAM wParam, HFONT font);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC dc() const { return m_dc; }
  const RECT& client() const { return m_client; }

 private:
  HWND m_control;
  HDC m_dc;
  bool m_began;
  PAINTSTRUCT m_paint{};
  HGDIOBJ m_oldFont = nullptr;
  RECT m_client{};
};

// The font a control draws with when it was given none.
HFONT DefaultControlFont();
// A line's height in the font (null: the default font).
int ControlFontHeight(HFONT font);

// Registers one of the layer's own window classes (done once at load).
bool RegisterSystemClass(LPCWSTR name, WNDPROC proc, UINT style, int windowExtra, int backgroundColor);

}  // namespace pelko::user
