/*
 * Keeps a position inside a range and paints the share of it that is reached. Messages change
 * range, position, step or colours and invalidate the window; the painting then works everything
 * out afresh from those fields. Position changes go through SetPosition, while a new range clamps
 * the position itself.
 */
#include "commctrl/progress_control.h"

#include <algorithm>
#include <utility>

#include "commctrl/classic_look.h"
#include "display/paint.h"
#include "gdi/gdi.h"

namespace pelko::commctrl {

ProgressControl::ProgressControl(HWND window, const CREATESTRUCTW&) : ControlBase(window) {}

void ProgressControl::Register() {
  RegisterControlClass(PROGRESS_CLASSW, ControlWindowProc<ProgressControl>, 0);
}

int ProgressControl::SetPosition(int position) {
  const int old = m_position;
  // The range may be given high end first, and std::clamp needs its bounds in order, hence the min
  // and max.
  m_position = std::clamp(position, std::min(m_low, m_high), std::max(m_low, m_high));
  if (m_position != old) InvalidateRect(m_hWnd, nullptr, TRUE);
  return old;
}

void ProgressControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(m_hWnd, &client);
  const RECT inside = DrawEdge3d(dc, client, Edge::SunkenThin);
  if (m_bkColor == CLR_DEFAULT) FillSysColor(dc, inside, COLOR_BTNFACE);
  else FillSolid(dc, inside, m_bkColor);
  const COLORREF bar = m_barColor == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : m_barColor;
  const RECT area{inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
  const bool vertical = (Style() & PBS_VERTICAL) != 0;
  const int length = vertical ? (int)(area.bottom - area.top) : (int)(area.right - area.left);
  const int span = m_high - m_low;
  // Multiplied in 64 bits before dividing, so large ranges don't overflow. With length 150, range
  // 0 to 200 and position 50 this gives 37. An empty or reversed range fills nothing.
  const int filled = span > 0 ? (int)((long long)length * (m_position - m_low) / span) : 0;
  if (filled <= 0) return;
  if (Style() & PBS_SMOOTH) {
    FillSolid(dc, vertical ? RECT{area.left, area.bottom - filled, area.right, area.bottom}
                           : RECT{area.left, area.top, area.left + filled, area.bottom},
              bar);
    return;
  }
  // Classic blocks: two thirds of the bar's thickness wide, two pixels apart;
  // a block is drawn once the position reaches into it.
  const int thickness = vertical ? (int)(area.right - area.left) : (int)(area.bottom - area.top);
  // With thickness 12 a block is 8 long and starts come every 10. For 25 filled pixels the blocks
  // start at 0, 10 and 20, and the last is drawn whole, to 28, unless the area ends sooner.
  const int block = std::max(2, thickness * 2 / 3);
  for (int at = 0; at < filled; at += block + 2) {
    const int end = std::min(at + block, length);
    if (vertical) FillSolid(dc, RECT{area.left, area.bottom - end, area.right, area.bottom - at}, bar);
    else FillSolid(dc, RECT{area.left + at, area.top, area.left + end, area.bottom}, bar);
  }
}

LRESULT ProgressControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // Only the low 16 bits of each end fit in the answer; PBM_GETRANGE gives the full values.
      const LRESULT old = MAKELONG(m_low, m_high);
      // The 16-bit form goes through short to keep the sign: a word of 0xFFF6 becomes -10.
      m_low = message == PBM_SETRANGE ? (int)(short)LOWORD(lParam) : (int)wParam;
      m_high = message == PBM_SETRANGE ? (int)(short)HIWORD(lParam) : (int)lParam;
      m_position = std::clamp(m_position, std::min(m_low, m_high), std::max(m_low, m_high));
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{m_low, m_high};
      return wParam ? m_low : m_high;
    case PBM_SETPOS: return SetPosition((int)wParam);
    case PBM_DELTAPOS: return SetPosition(m_position + (int)wParam);
    case PBM_GETPOS: return m_position;
    case PBM_SETSTEP: return std::exchange(m_step, (int)wParam);
    case PBM_STEPIT: {
      // Past the end the bar starts again from the beginning.
      int next = m_position + m_step;
      // With range 0 to 100 and step 10, 90 goes to 100 and stays there until the next step, which
      // makes 110 and so returns to 0.
      if (next > std::max(m_low, m_high) || next < std::min(m_low, m_high)) next = m_low;
      return SetPosition(next);
    }
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
      COLORREF& color = message == PBM_SETBARCOLOR ? m_barColor : m_bkColor;
      const COLORREF old = std::exchange(color, (COLORREF)lParam);
      InvalidateRect(m_hWnd, nullptr, TRUE);
      return old;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A non-zero wParam is a DC supplied by the sender, so BeginPaint and EndPaint are both
      // skipped.
      HDC dc = wParam ? (HDC)wParam : BeginPaint(m_hWnd, &ps);
      Paint(dc);
      if (!wParam) EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return TRUE;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

}  // namespace pelko::commctrl
