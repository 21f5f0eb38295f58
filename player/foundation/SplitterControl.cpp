/*
 * Lets the user drag a bar by a track line drawn on the screen; the bar itself moves only at the
 * release, which then sends the distance in a WM_NOTIFY. The track place is kept in screen
 * coordinates and the range in the parent's client coordinates, so the handlers convert between
 * them. The drag relies on a second drawing at the same place removing the line: the press draws
 * it, each move removes and redraws it, and the release removes it.
 */
#include "SplitterControl.h"

#include "SplitterGeometry.h"

namespace {

constexpr COLORREF kBarLine = RGB(0xC8, 0xC8, 0xC8);
constexpr COLORREF kBarFill = RGB(0xC8, 0xDC, 0xDC);

// Shared by every bar, loaded with the first one.
HCURSOR g_sizeWE = nullptr;
HCURSOR g_sizeNS = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CSplitterControl, CStatic)
  ON_WM_PAINT()
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
END_MESSAGE_MAP()

CSplitterControl::CSplitterControl() = default;

CSplitterControl::~CSplitterControl() = default;

bool CSplitterControl::IsVertical() const { return m_nOrientation == (int)SplitterOrientation::Vertical; }

// The result is in screen coordinates, unlike the centre SetRangeAround works with.
int CSplitterControl::Centre() const {
  CRect window;
  GetWindowRect(&window);
  return SplitterCentre(window, static_cast<SplitterOrientation>(m_nOrientation));
}

HWND CSplitterControl::NotifiedWindow() const {
  // A child window has no owner, so its parent is told; an owned top-level bar reports to its
  // owner.
  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner != nullptr ? owner : ::GetParent(m_hWnd);
}

BOOL CSplitterControl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID) {
  const SplitterOrientation orientation = SplitterOrientationOf(rect);
  // Set before the window is made, because the message handlers read it.
  m_nOrientation = (int)orientation;
  // Without SS_NOTIFY a static control lets the mouse through to the window beneath, and no drag
  // could start.
  if (!CStatic::Create(u"", dwStyle | SS_NOTIFY, SplitterBarRect(rect, orientation), pParent, nID)) return FALSE;
  // System cursors are shared and need no destroying.
  if (g_sizeWE == nullptr) g_sizeWE = ::LoadCursorW(nullptr, IDC_SIZEWE);
  if (g_sizeNS == nullptr) g_sizeNS = ::LoadCursorW(nullptr, IDC_SIZENS);
  // The range starts as the bar's own centre alone, so a drag has no room until a wider range is
  // set.
  SetRangeAround(0, 0, -1);
  return TRUE;
}

void CSplitterControl::SetRange(int nMin, int nMax) {
  m_nMin = nMin;
  m_nMax = nMax;
}

void CSplitterControl::SetRangeAround(int nBelow, int nAbove, int nCentre) {
  if (nCentre < 0) {
    // The range is in the parent's client coordinates, so is the centre.
    CRect window;
    GetWindowRect(&window);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&window), 2);
    nCentre = SplitterCentre(window, static_cast<SplitterOrientation>(m_nOrientation));
  }
  // Centre 200 with 50 below and 80 above gives the range 150 to 280.
  m_nMin = nCentre - nBelow;
  m_nMax = nCentre + nAbove;
}

void CSplitterControl::DrawTrackLine(CDC* pDC, int x, int y) {
  CRect window;
  GetWindowRect(&window);
  DrawSplitterTrack(pDC->GetSafeHdc(), window, static_cast<SplitterOrientation>(m_nOrientation), x, y);
}

void CSplitterControl::DrawTrackOnScreen() {
  // A DC for the whole screen lets the line run over the neighbouring windows.
  CWindowDC screen(nullptr);
  DrawTrackLine(&screen, m_nTrackX, m_nTrackY);
}

// x and y are in the parent's client coordinates, which MoveWindow also takes for a child.
void CSplitterControl::MoveTo(int x, int y) {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  CRect window;
  GetWindowRect(&window);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
  const RECT moved = SplitterMovedTo(window, static_cast<SplitterOrientation>(m_nOrientation), x, y);
  MoveWindow(moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
}

void CSplitterControl::ResizeNeighbour(CWnd* pWnd, int nDelta, int nEdge) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return;
  const HWND parent = ::GetParent(pWnd->m_hWnd);
  if (parent == nullptr) return;
  CRect rect;
  pWnd->GetWindowRect(&rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  // A positive delta enlarges the window at either edge: one from 100 to 200 with delta 20 gets
  // its bottom at 220 for edge 3, or its top at 80 for edge 4. Other edge values leave the size as
  // it is.
  if (nEdge == 3)
    rect.bottom += nDelta;
  else if (nEdge == 4)
    rect.top -= nDelta;
  pWnd->MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
}

void CSplitterControl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  client.DeflateRect(1, 1);
  CPen pen(PS_SOLID, 1, kBarLine);
  CBrush brush(kBarFill);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(&client);
  // The pen and brush must be out of the DC before they are destroyed at the end of the method.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

LRESULT CSplitterControl::OnSetCursor(WPARAM, LPARAM lParam) {
  // The low word is the hit-test code. Over the client area Default is left out, as it would put
  // the standard cursor back.
  if (LOWORD(lParam) != HTCLIENT) return Default();
  ::SetCursor(IsVertical() ? g_sizeWE : g_sizeNS);
  return FALSE;
}

LRESULT CSplitterControl::OnLButtonDown(WPARAM, LPARAM) {
  Default();
  m_bPressed = TRUE;
  ::SetCapture(m_hWnd);
  // The line starts at the bar's centre, not at the pointer, so a press and release without a move
  // gives a delta of 0.
  const int centre = Centre();
  if (IsVertical())
    m_nTrackX = centre;
  else
    m_nTrackY = centre;
  m_nPressCentre = centre;
  DrawTrackOnScreen();
  return 0;
}

LRESULT CSplitterControl::OnMouseMove(WPARAM, LPARAM lParam) {
  if (m_bPressed) {
    DrawTrackOnScreen();
    POINT point{(short)LOWORD(lParam), (short)HIWORD(lParam)};
    const HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(m_hWnd, parent, &point, 1);
    // The point is limited in the parent's coordinates, where the range is, then turned into
    // screen ones. With a range of 150 to 280 and the parent's client area starting at screen x
    // 400, a pointer at 300 is held at 280 and stored as 680.
    point = ClampSplitterPoint(point, m_nMin, m_nMax);
    ::MapWindowPoints(parent, nullptr, &point, 1);
    m_nTrackX = point.x;
    m_nTrackY = point.y;
    DrawTrackOnScreen();
  }
  return Default();
}

LRESULT CSplitterControl::OnLButtonUp(WPARAM, LPARAM) {
  if (m_bPressed) {
    // The line is removed before the bar moves, because it is drawn from the window's rectangle
    // and would no longer match.
    DrawTrackOnScreen();
    m_bPressed = FALSE;
    const HWND notified = NotifiedWindow();
    if (notified != nullptr) {
      // A copy is converted, so the members stay in screen coordinates for the delta below.
      POINT track{m_nTrackX, m_nTrackY};
      ::MapWindowPoints(nullptr, notified, &track, 1);
      // The bar moves first, so the window told finds it in its new place.
      MoveTo(track.x, track.y);
      SplitterNotify notify{};
      notify.hdr.hwndFrom = m_hWnd;
      notify.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
      notify.hdr.code = SPLITTER_MOVED;
      // Both values are screen coordinates: pressed with the centre at 500 and released at 540,
      // the delta is 40.
      notify.delta = (IsVertical() ? m_nTrackX : m_nTrackY) - m_nPressCentre;
      ::SendMessageW(notified, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
    }
  }
  const LRESULT result = Default();
  ::ReleaseCapture();
  return result;
}
