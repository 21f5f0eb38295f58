/*
 * Turns mouse input on a slider into positions and posts them to the parent window. A press
 * captures the mouse and starts a timer; moves update the thumb and m_nDragPos, OnTimer reports a
 * changed position, and EndDrag reports the last one. Release and loss of capture both end in
 * EndDrag, with m_bDragging guarding against a second run. Changes of look go through
 * RepaintWithParent, which reshapes the window before it repaints.
 */
#include "SkinSliderBase.h"

#include <cstdlib>

#include "DrawTransparent.h"
#include "PaintIntoParent.h"
#include "SkinSliderGeometry.h"

namespace {

// While dragging, the parent hears the position at most this often.
constexpr UINT_PTR kDragTimer = 1092;
constexpr UINT kDragNotifyMs = 250;
// Hover is requested here, so at 1 ms the hot thumb shows almost as soon as the pointer rests.
constexpr DWORD kHoverTimeMs = 1;

// The casts keep the sign: with the mouse captured, a point 5 pixels left of the window arrives as
// 0xFFFB and has to read as -5.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

}  // namespace

SIZE SkinBitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  // A null or unreadable bitmap counts as 0 by 0, so callers need no test of their own.
  if (bitmap == nullptr || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

BEGIN_MESSAGE_MAP(CSkinSliderBase, CSliderCtrl)
  ON_WM_PAINT()
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSkinSliderBase::CSkinSliderBase(bool bKeyUps) : m_bKeyUps(bKeyUps) {}

CSkinSliderBase::~CSkinSliderBase() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CSkinSliderBase::SetThumbBitmaps(HBITMAP hThumb, HBITMAP hThumbHot) {
  m_thumb.Reset(hThumb);
  m_thumbHot.Reset(hThumbHot);
  const SIZE thumb = SkinBitmapSize(hThumb);
  // The size along the direction of travel, taken from the normal thumb; the hot one is not
  // measured.
  m_nThumbSize = m_bHorizontal ? thumb.cx : thumb.cy;
  return TRUE;
}

// Moves the thumb without notifying the parent, so a parent can call it while handling a scroll
// without starting a loop.
void CSkinSliderBase::SetThumbPos(int nPos) {
  SetPos(nPos);
  RepaintWithParent();
}

// Posted, not sent, so the parent handles it after the current mouse handling is done. The
// position travels in the upper 16 bits of wParam.
void CSkinSliderBase::NotifyScroll(UINT nSBCode) {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  ::PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(nSBCode, GetPos()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinSliderBase::ApplyRegion(HRGN hRegion) {
  m_region.Reset(hRegion);
  // After a successful SetWindowRgn the system owns the region, so it is released here and not
  // deleted. Without a window it stays held in m_region.
  if (m_region && m_hWnd != nullptr && ::SetWindowRgn(m_hWnd, m_region.Get(), TRUE)) m_region.Release();
}

void CSkinSliderBase::RepaintWithParent() {
  // The shape comes first. Where the new outline gives up pixels the parent shows through, which
  // is why its area is invalidated as well.
  ShapeAroundThumb();
  Invalidate(FALSE);
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  RECT place{};
  ::GetWindowRect(m_hWnd, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  ::InvalidateRect(parent, &place, FALSE);
}

HBITMAP CSkinSliderBase::CurrentThumb() const { return m_bHover ? m_thumbHot.Get() : m_thumb.Get(); }

void CSkinSliderBase::DrawThumb(HDC dc, int x, int y, int width, int height) const {
  const HBITMAP thumb = CurrentThumb();
  // While the pointer hovers this is the hot bitmap; if that is null no thumb is drawn.
  if (thumb == nullptr) return;
  HDC source = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(source, thumb);
  // A transparent colour of 0 means none is set, and the thumb is copied whole.
  if (m_crTransparent != 0)
    DrawTransparent(dc, x, y, width, height, source, 0, 0, 0, 0, m_crTransparent);
  else
    ::BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

// Besides returning the position it sets it and repaints, so the drag handlers read the result
// back with GetPos.
int CSkinSliderBase::PosFromPoint(POINT point) {
  CRect client;
  GetClientRect(&client);
  const int pos = SkinSliderPosFromPoint(std::abs(GetRangeMax() - GetRangeMin()), client.Width(), client.bottom,
                                         m_nThumbSize, m_bHorizontal, point);
  SetPos(pos);
  RepaintWithParent();
  return pos;
}

void CSkinSliderBase::PaintToParentDC(CDC* pDC) {
  if (pDC == nullptr) return;
  // The shape's cut-away pixels leave the parent's picture as the window's region does.
  PaintIntoParent(*this, *pDC, m_crTransparent, [&](CDC& memory, const CRect&) { Draw(memory.GetSafeHdc()); });
}

// The slider keeps no keys: they are posted to the parent, which gets the focus too. TRUE stops
// them here; without a parent they go the normal way.
BOOL CSkinSliderBase::PreTranslateMessage(MSG* pMsg) {
  const UINT m = pMsg->message;
  const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN || (m_bKeyUps && (m == WM_KEYUP || m == WM_SYSKEYUP));
  if (!key) return CSliderCtrl::PreTranslateMessage(pMsg);
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return FALSE;
  ::SetFocus(parent);
  ::PostMessageW(parent, m, pMsg->wParam, pMsg->lParam);
  return TRUE;
}

void CSkinSliderBase::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  Draw(dc);
  ::EndPaint(m_hWnd, &paint);
}

LRESULT CSkinSliderBase::OnLButtonDown(WPARAM, LPARAM lParam) {
  if (m_bDragging) return Default();
  m_bDragging = true;
  ::SetCapture(m_hWnd);
  SetFocus();
  PosFromPoint(PointOf(lParam));
  // Both are set alike because the press is reported right below; the timer then stays quiet until
  // the thumb moves.
  m_nDragPos = m_nLastNotified = GetPos();
  NotifyScroll(SB_THUMBTRACK);
  RepaintWithParent();
  SetTimer(kDragTimer, kDragNotifyMs);
  return 0;
}

LRESULT CSkinSliderBase::OnMouseMove(WPARAM, LPARAM lParam) {
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, kHoverTimeMs};
    m_bTracking = ::TrackMouseEvent(&track);
  }
  if (!m_bDragging) return Default();
  PosFromPoint(PointOf(lParam));
  // Only recorded here. If the thumb goes from 10 over 12 to 15 between two timer ticks, the
  // parent hears 15 once.
  m_nDragPos = GetPos();
  return 0;
}

void CSkinSliderBase::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kDragTimer && m_nDragPos != m_nLastNotified) {
    m_nLastNotified = m_nDragPos;
    NotifyScroll(SB_THUMBTRACK);
    RepaintWithParent();
  }
  Default();
}

LRESULT CSkinSliderBase::OnLButtonUp(WPARAM, LPARAM) {
  if (!m_bDragging) return Default();
  // The drag ends before the capture is released: ReleaseCapture brings WM_CAPTURECHANGED, and
  // with m_bDragging already false EndDrag does not run twice.
  EndDrag();
  ::ReleaseCapture();
  return 0;
}

LRESULT CSkinSliderBase::OnCaptureChanged(WPARAM, LPARAM lParam) {
  // The pointer taken elsewhere: no release will come, the drag ends where it is.
  if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag();
  return Default();
}

void CSkinSliderBase::EndDrag() {
  m_bDragging = false;
  KillTimer(kDragTimer);
  // The last moves may not have been told yet: the parent gets where the thumb was left.
  m_nLastNotified = m_nDragPos;
  NotifyScroll(SB_ENDSCROLL);
  RepaintWithParent();
}

LRESULT CSkinSliderBase::OnMouseHover(WPARAM, LPARAM) {
  m_bHover = TRUE;
  RepaintWithParent();
  return 1;
}

LRESULT CSkinSliderBase::OnMouseLeave(WPARAM, LPARAM) {
  // Leaving uses up the tracking request, so the next move has to ask for hover and leave again.
  m_bTracking = FALSE;
  m_bHover = FALSE;
  RepaintWithParent();
  return 0;
}

// Claims the erasing as done, so no background flashes up before OnPaint draws.
LRESULT CSkinSliderBase::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

LRESULT CSkinSliderBase::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  // The wheel does not move the thumb here; the parent decides what it scrolls.
  if (const HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_MOUSEWHEEL, wParam, lParam);
  return TRUE;
}
