/*
 * Turns mouse input on a trackbar into scroll messages for the parent list and paints the trackbar
 * from bitmaps. Presses, drags and releases go through PosFromPoint, which moves the thumb, and
 * reach the parent through NotifyScroll when the position has changed. The arrow buttons start
 * from the parent's own scroll position instead and send the new one themselves. The mouse
 * handlers share the drag flag, the tracking flag and the thumb frame, and OnPaint draws whichever
 * frame was set last.
 */
#include "SkinListSlider.h"

#include <cstdlib>

#include "ListSliderGeometry.h"

namespace {

constexpr DWORD kHoverTimeMs = 1;
enum ThumbFrame { kThumbNormal = 0, kThumbPressed = 1, kThumbHover = 2 };

// The words are read as signed because a captured drag can leave the client area: a y word of
// 0xFFFB must become -5, not 65531.
POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

}  // namespace

BEGIN_MESSAGE_MAP(CSkinListSlider, CSliderCtrl)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
  ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
  ON_WM_SIZE()
  ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
  ON_BN_CLICKED(IDC_LISTSLIDER_UP, OnUpArrow)
  ON_BN_CLICKED(IDC_LISTSLIDER_DOWN, OnDownArrow)
END_MESSAGE_MAP()

CSkinListSlider::CSkinListSlider() = default;

CSkinListSlider::~CSkinListSlider() {
  // The arrows are child windows of the slider, so their objects go first, before DestroyWindow
  // would take the children down with it.
  m_pUpArrow.reset();
  m_pDownArrow.reset();
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CSkinListSlider::SetBitmaps(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow, HBITMAP hDownArrow) {
  BITMAP info{};
  m_track.Reset(hTrack);
  if (hTrack != nullptr && GetObjectW(hTrack, sizeof info, &info)) {
    m_nTrackHeight = info.bmHeight;
    m_nTrackWidth = info.bmWidth;
  }
  m_thumb.Reset(hThumb);
  if (hThumb != nullptr && GetObjectW(hThumb, sizeof info, &info)) {
    m_nThumbHeight = info.bmHeight;
    // A thumb bitmap 48 pixels wide gives frames of 16.
    m_nThumbFrameWidth = info.bmWidth / 3;
  }
  m_pUpArrow.reset();
  m_pUpArrow = MakeArrow(IDC_LISTSLIDER_UP, hUpArrow, false);
  m_pDownArrow.reset();
  m_pDownArrow = MakeArrow(IDC_LISTSLIDER_DOWN, hDownArrow, true);
  return TRUE;
}

std::unique_ptr<CSkinButton> CSkinListSlider::MakeArrow(UINT id, HBITMAP hBitmap, bool atBottom) {
  auto arrow = std::make_unique<CSkinButton>();
  arrow->Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, id);
  // Without a picture the arrow keeps its empty rectangle and never shows.
  if (hBitmap != nullptr && arrow->SetSkinBitmap(hBitmap, 0)) {
    CRect client;
    GetClientRect(&client);
    CRect box;
    arrow->GetWindowRect(&box);
    // The box is measured after the picture is set. In a client area 200 high, a lower arrow 16
    // high goes to y = 184; PlaceArrows repeats this on each resize.
    const int y = atBottom ? client.Height() - box.Height() : 0;
    arrow->SetWindowPos(nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    arrow->ShowWindow(SW_SHOW);
  }
  return arrow;
}

int CSkinListSlider::ArrowHeight(const std::unique_ptr<CSkinButton>& arrow) const {
  if (!arrow || arrow->m_hWnd == nullptr) return 0;
  CRect box;
  arrow->GetWindowRect(&box);
  return box.Height();
}

void CSkinListSlider::SetScrollable(BOOL bScrollable) {
  m_bScrollable = bScrollable;
  const int show = bScrollable ? SW_SHOW : SW_HIDE;
  for (auto* arrow : {m_pUpArrow.get(), m_pDownArrow.get()})
    if (arrow != nullptr && arrow->m_hWnd != nullptr) arrow->ShowWindow(show);
  if (!bScrollable) Invalidate(TRUE);
}

void CSkinListSlider::SetThumbPos(int nPos) {
  SetPos(nPos);
  Invalidate(FALSE);
}

void CSkinListSlider::NotifyScroll(UINT nSBCode) {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  ::SendMessageW(parent, WM_VSCROLL, MAKEWPARAM(nSBCode, GetPos()), reinterpret_cast<LPARAM>(m_hWnd));
}

int CSkinListSlider::PosFromPoint(POINT* point) {
  CRect client;
  GetClientRect(&client);
  const int range = std::abs(GetRangeMax() - GetRangeMin());
  const int pos = ListSliderPosFromY(range, client.bottom, m_nThumbHeight, point->y);
  // Returning -1 for an unchanged position keeps small pointer moves within one step from sending
  // the parent repeated scroll messages.
  if (pos == -1 || pos == GetPos()) return -1;
  SetPos(pos);
  return pos;
}

LRESULT CSkinListSlider::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

void CSkinListSlider::OnPaint() {
  // Only a scrollable slider without a track bitmap falls back to the trackbar's own painting; an
  // unscrollable one is painted here even without a track.
  if (m_bScrollable && !m_track) {
    Default();
    return;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  CRect client;
  GetClientRect(&client);
  const ListSliderLook look{m_track.Get(), m_thumb.Get(), m_nThumbFrame, ArrowHeight(m_pUpArrow),
                            ArrowHeight(m_pDownArrow), m_bScrollable};
  PaintListSlider(dc, client.Width(), client.Height(), look, std::abs(GetRangeMax() - GetRangeMin()), GetPos());
  ::EndPaint(m_hWnd, &paint);
}

LRESULT CSkinListSlider::OnMouseMove(WPARAM, LPARAM lParam) {
  // One TrackMouseEvent request yields at most one hover and one leave message. The flag stops
  // each move from asking again, and OnMouseLeave clears it so that the next entry asks anew.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, kHoverTimeMs};
    m_bTracking = ::TrackMouseEvent(&track);
  }
  if (!m_bDragging) return Default();
  POINT point = PointOf(lParam);
  if (PosFromPoint(&point) != -1) NotifyScroll(SB_THUMBTRACK);
  return 0;
}

LRESULT CSkinListSlider::OnLButtonDown(WPARAM, LPARAM lParam) {
  if (m_bDragging) return Default();
  m_nThumbFrame = kThumbPressed;
  Invalidate(TRUE);
  // Set before the first jump, so from here on moves are treated as a drag. The press itself
  // already moves the thumb to the pointer.
  m_bDragging = true;
  ::SetCapture(m_hWnd);
  SetFocus();
  POINT point = PointOf(lParam);
  if (PosFromPoint(&point) != -1) NotifyScroll(SB_THUMBTRACK);
  return 0;
}

LRESULT CSkinListSlider::OnLButtonUp(WPARAM, LPARAM lParam) {
  if (!m_bDragging) return Default();
  // The drag must end before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with the flag
  // already clear, OnCaptureChanged does not end it a second time.
  EndDrag();
  ::ReleaseCapture();
  POINT point = PointOf(lParam);
  if (PosFromPoint(&point) != -1) NotifyScroll(SB_ENDSCROLL);
  return 0;
}

LRESULT CSkinListSlider::OnCaptureChanged(WPARAM, LPARAM lParam) {
  // The pointer taken elsewhere: no release will come, the list stays where the drag left it.
  if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag();
  return Default();
}

void CSkinListSlider::EndDrag() {
  // A thumb that OnMouseLeave has already set to normal stays normal; a pressed one goes to hover,
  // as the pointer is taken to be still over the slider.
  m_nThumbFrame = m_nThumbFrame != kThumbNormal ? kThumbHover : kThumbNormal;
  Invalidate(TRUE);
  m_bDragging = false;
}

LRESULT CSkinListSlider::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  // The wheel goes to the list and not to the trackbar, which would otherwise move its thumb
  // without the list following.
  if (const HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_MOUSEWHEEL, wParam, lParam);
  return TRUE;
}

void CSkinListSlider::OnSize(UINT, int, int cy) {
  Default();
  PlaceArrows(cy);
}

void CSkinListSlider::PlaceArrows(int clientHeight) {
  if (m_pUpArrow && m_pUpArrow->m_hWnd != nullptr)
    m_pUpArrow->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (m_pDownArrow && m_pDownArrow->m_hWnd != nullptr)
    m_pDownArrow->SetWindowPos(nullptr, 0, clientHeight - ArrowHeight(m_pDownArrow), 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT CSkinListSlider::OnMouseHover(WPARAM, LPARAM) {
  m_nThumbFrame = kThumbHover;
  Invalidate(TRUE);
  return 1;
}

LRESULT CSkinListSlider::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = FALSE;
  m_nThumbFrame = kThumbNormal;
  Invalidate(TRUE);
  return 0;
}

void CSkinListSlider::OnUpArrow() { ScrollParentBy(-1); }

void CSkinListSlider::OnDownArrow() { ScrollParentBy(+1); }

void CSkinListSlider::ScrollParentBy(int delta) {
  CWnd* list = GetParent();
  if (list == nullptr) return;
  // Counts from the list's scroll position, not the thumb's, and clamps to the list's limits: at
  // position 10 of limit 10 the down arrow computes 11 and sends 10 again.
  int pos = list->GetScrollPos(SB_VERT) + delta;
  if (delta < 0 && pos < 0) pos = 0;
  if (delta > 0) {
    const int limit = list->GetScrollLimit(SB_VERT);
    if (pos > limit) pos = limit;
  }
  SetThumbPos(pos);
  ::SendMessageW(list->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), reinterpret_cast<LPARAM>(m_hWnd));
}
