/*
 * Gives controls their shared look and their paint setup. A control's WM_PAINT handler builds a
 * ControlPaint, which supplies the device context with the font selected, then draws edges, fills
 * and text on it; the destructor undoes the setup. Edges are made of one-pixel rings that shrink
 * the rectangle as they go, so what is left is the area for the content. Colours come from the
 * parent where it answers, otherwise from the system.
 */
#include "user/control_paint.h"

#include <vector>

#include "gdi/gdi.h"
#include "user/control_messages.h"
#include "user/window.h"

namespace pelko::user {
namespace {

void Line(HDC dc, int x1, int y1, int x2, int y2, int colorIndex) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colorIndex));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// One ring: top and left in `light`, bottom and right in `dark`.
void Ring(HDC dc, RECT& r, int light, int dark) {
  // A rectangle too small for a ring is neither drawn nor shrunk.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  Line(dc, r.left, r.bottom - 1, r.left, r.top, light);
  Line(dc, r.left, r.top, r.right - 1, r.top, light);
  Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
  // Runs to r.right because LineTo leaves out its end point; this fills the lower right corner
  // that the line before stopped short of. Drawn last, it also makes the lower left corner dark.
  Line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, dark);
  InflateRect(&r, -1, -1);
}

}  // namespace

// On return `rect` is the inside of the edge: 0, 0, 20, 20 becomes 2, 2, 18, 18.
void DrawControlEdge(HDC dc, RECT& rect, Edge edge) {
  switch (edge) {
    case Edge::Raised:
      Ring(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
      Ring(dc, rect, COLOR_3DLIGHT, COLOR_BTNSHADOW);
      break;
    case Edge::Sunken:
    case Edge::Field:
      Ring(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
      Ring(dc, rect, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
      break;
    case Edge::Pushed:
      Ring(dc, rect, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW);
      Ring(dc, rect, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
      break;
    case Edge::Etched: {
      // The rings work on copies, since each shrinks what it is given; `rect` itself is moved in
      // once, by both pixels.
      RECT outer = rect;
      Ring(dc, outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
      RECT inner = rect;
      InflateRect(&inner, -1, -1);
      Ring(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
      InflateRect(&rect, -2, -2);
      break;
    }
  }
}

void FillWithSysColor(HDC dc, const RECT& rect, int colorIndex) { FillRect(dc, &rect, GetSysColorBrush(colorIndex)); }

HBRUSH ControlColors(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  // The parent may set the text colours on `dc` and return its own brush. The caller must not
  // delete the brush, which belongs to the parent or the system.
  if (parent != nullptr) brush = (HBRUSH)SendMessageW(parent, message, (WPARAM)dc, (LPARAM)control);
  if (brush == nullptr) {
    // What DefWindowProc would choose: window colours for edits and lists, the face colour elsewhere.
    const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    brush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
  }
  return brush;
}

void DrawControlText(HDC dc, LPCWSTR text, RECT rect, UINT format, bool enabled) {
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    DrawTextW(dc, text, -1, &rect, format);
  } else {
    const COLORREF old = GetTextColor(dc);
    // The light copy goes down first, one pixel right and below, so the grey text on top looks
    // engraved.
    RECT shifted = rect;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text, -1, &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text, -1, &rect, format);
    SetTextColor(dc, old);
  }
  SetBkMode(dc, oldMode);
}

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::vector<WCHAR> buffer((size_t)length + 1);
  GetWindowTextW(window, buffer.data(), length + 1);
  return std::u16string(buffer.data());
}

ControlPaint::ControlPaint(HWND control, WPARAM wParam, HFONT font) : m_control(control) {
  // A nonzero wParam is a device context supplied by the sender. It is drawn on as it is, with
  // neither BeginPaint nor EndPaint.
  m_began = wParam == 0;
  m_dc = m_began ? BeginPaint(control, &m_paint) : (HDC)wParam;
  if (m_dc) m_oldFont = SelectObject(m_dc, font ? font : DefaultControlFont());
  GetClientRect(control, &m_client);
}

ControlPaint::~ControlPaint() {
  // The old font goes back before EndPaint gives up the device context.
  if (m_dc && m_oldFont) SelectObject(m_dc, m_oldFont);
  if (m_began) EndPaint(m_control, &m_paint);
}

HFONT DefaultControlFont() { return (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

int ControlFontHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : DefaultControlFont());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

bool RegisterSystemClass(LPCWSTR name, WNDPROC proc, UINT style, int windowExtra, int backgroundColor) {
  WNDCLASSEXW wc{sizeof wc};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = windowExtra;
  // A class brush given as a system colour is its index plus one, as index 0 would read as no
  // brush. A negative colour asks for none.
  wc.hbrBackground = backgroundColor >= 0 ? (HBRUSH)(INT_PTR)(backgroundColor + 1) : nullptr;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

}  // namespace pelko::user
