/*
 * Turns presses, holds and drags into WM_VSCROLL messages and paints the bar. The owner keeps the
 * scroll step: after a line or page message the thumb is placed from that step, while a drag
 * places the thumb from the pointer and sends the step that goes with it. Flags set at the press
 * tell the timer, the moves and the release what was begun, and the release clears them. Without
 * m_pOwner nothing scrolls.
 */
#include "SkinVerticleScrollbar.h"

#include "MemDC.h"
#include "ScrollbarGeometry.h"

namespace {

// A held arrow waits, then scrolls a line per repeat.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT_PTR kFirstRepeatTimer = 2;
// An arrow held for 500 ms scrolls about five lines in the second half of that time, and one more
// at the release over it.
constexpr UINT kFirstRepeatMs = 250;
constexpr UINT kRepeatMs = 50;

// The casts keep the sign: with the mouse captured, a point above the bar has a negative y, and
// 0xFFFB must read as -5, not 65531.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

}  // namespace

BEGIN_MESSAGE_MAP(CSkinVerticleScrollbar, CStatic)
  ON_WM_PAINT()
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSkinVerticleScrollbar::CSkinVerticleScrollbar() = default;

CSkinVerticleScrollbar::~CSkinVerticleScrollbar() {
  // The window goes while the bitmaps it paints with still exist.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CSkinVerticleScrollbar::SetBitmaps(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow, HBITMAP hDownArrow) {
  m_track.Reset(hTrack);
  m_thumb.Reset(hThumb);
  m_upArrow.Reset(hUpArrow);
  m_downArrow.Reset(hDownArrow);
  return TRUE;
}

int CSkinVerticleScrollbar::ClientHeight() const {
  CRect client;
  GetClientRect(&client);
  return client.Height();
}

void CSkinVerticleScrollbar::UpdateThumb() {
  if (m_pOwner == nullptr) return;
  m_nThumbTop = ScrollbarThumbTop(ClientHeight(), m_pOwner->m_nScrollSteps, m_pOwner->m_nScrollStep);
  ClampThumb();
  Draw();
}

void CSkinVerticleScrollbar::ClampThumb() { m_nThumbTop = ClampScrollbarThumb(m_nThumbTop, ClientHeight()); }

void CSkinVerticleScrollbar::Draw() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  // A client DC lets the bar be painted at once from a drag or a scroll, outside WM_PAINT.
  CClientDC dc(this);
  CMemDC memory(&dc, client);
  PaintScrollbar(memory.GetSafeHdc(), client.Height(),
                 ScrollbarBitmaps{m_track.Get(), m_thumb.Get(), m_upArrow.Get(), m_downArrow.Get()}, m_nThumbTop);
}

void CSkinVerticleScrollbar::Scroll(UINT nSBCode) {
  if (m_pOwner == nullptr) return;
  ::SendMessageW(m_pOwner->m_hWnd, WM_VSCROLL, nSBCode, 0);
  // SendMessage returns after the owner handled the scroll, so the step read here is the new one.
  UpdateThumb();
}

void CSkinVerticleScrollbar::LineUp() { Scroll(SB_LINEUP); }
void CSkinVerticleScrollbar::LineDown() { Scroll(SB_LINEDOWN); }
void CSkinVerticleScrollbar::PageUp() { Scroll(SB_PAGEUP); }
void CSkinVerticleScrollbar::PageDown() { Scroll(SB_PAGEDOWN); }

void CSkinVerticleScrollbar::OnPaint() {
  // This pair only marks the window as painted, without which WM_PAINT would keep coming. Draw
  // then paints the whole client area.
  PAINTSTRUCT paint;
  ::BeginPaint(m_hWnd, &paint);
  ::EndPaint(m_hWnd, &paint);
  Draw();
}

// The capture brings the release here even outside the bar. A press in the bare track sets no flag
// and pages only at the release.
LRESULT CSkinVerticleScrollbar::OnLButtonDown(WPARAM, LPARAM lParam) {
  ::SetCapture(m_hWnd);
  const POINT point = PointOf(lParam);
  const int height = ClientHeight();
  const RECT thumb = ScrollbarThumb(m_nThumbTop);
  const RECT down = ScrollbarDownArrow(height);
  const RECT up = ScrollbarUpArrow();
  if (::PtInRect(&thumb, point)) {
    m_bDragging = true;
  } else if (::PtInRect(&down, point)) {
    m_bDownPressed = true;
    SetTimer(kFirstRepeatTimer, kFirstRepeatMs);
  } else if (::PtInRect(&up, point)) {
    m_bUpPressed = true;
    SetTimer(kFirstRepeatTimer, kFirstRepeatMs);
  }
  return Default();
}

void CSkinVerticleScrollbar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kFirstRepeatTimer && (m_bDownPressed || m_bUpPressed)) {
    // The first timer runs once and hands over to the faster one, which repeats while a flag is
    // set, wherever the pointer is.
    KillTimer(kFirstRepeatTimer);
    SetTimer(kRepeatTimer, kRepeatMs);
  } else if (nIDEvent == kRepeatTimer) {
    if (m_bDownPressed)
      LineDown();
    else if (m_bUpPressed)
      LineUp();
  }
  Default();
}

LRESULT CSkinVerticleScrollbar::OnMouseMove(WPARAM, LPARAM lParam) {
  ScrollbarDrag drag{};
  // With fewer than two steps there is nothing a drag could scroll to.
  if (m_bDragging && m_pOwner != nullptr &&
      ScrollbarDragTo(ClientHeight(), m_pOwner->m_nScrollSteps, PointOf(lParam).y, &drag)) {
    // The thumb follows the pointer here; UpdateThumb would move it to the place of the step,
    // which happens at the release.
    m_nThumbTop = drag.thumbTop;
    ::SendMessageW(m_pOwner->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, drag.step), 0);
    ClampThumb();
    Draw();
  }
  return Default();
}

LRESULT CSkinVerticleScrollbar::OnLButtonUp(WPARAM, LPARAM lParam) {
  // The thumb goes to its step's place first, and the tests below use that place.
  UpdateThumb();
  KillTimer(kRepeatTimer);
  KillTimer(kFirstRepeatTimer);
  ::ReleaseCapture();
  const POINT point = PointOf(lParam);
  const RECT up = ScrollbarUpArrow();
  const RECT down = ScrollbarDownArrow(ClientHeight());
  const RECT thumb = ScrollbarThumb(m_nThumbTop);
  // Read before the flags are cleared below. With the thumb's top at 80, a click in the track at y
  // 150 pages down and one at y 30 pages up.
  const bool pressedInTrack = !m_bUpPressed && !m_bDownPressed && !m_bDragging;
  // The line is scrolled here, so a click too short for the timers still scrolls once.
  if (::PtInRect(&up, point) && m_bUpPressed) {
    LineUp();
  } else if (::PtInRect(&down, point) && m_bDownPressed) {
    LineDown();
  } else if (pressedInTrack && !::PtInRect(&thumb, point)) {
    // Only a click in the track pages: a press on an arrow or the thumb
    // released elsewhere scrolls nothing.
    if (point.y > m_nThumbTop)
      PageDown();
    else
      PageUp();
  }
  m_bUpPressed = m_bDownPressed = m_bDragging = false;
  return Default();
}
