/*
 * Gives a window a class of its own and posts its mouse messages on to the parent. Left presses
 * and moves end here, while the right button, the left button's release and double clicks also get
 * the default handling.
 */
#include "NullWnd.h"

IMPLEMENT_DYNAMIC(CNullWnd, CWnd)

namespace {

constexpr WCHAR kClassName[] = u"quarn_video";

}  // namespace

BEGIN_MESSAGE_MAP(CNullWnd, CWnd)
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
  ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
  ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
  ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
  ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CNullWnd::CNullWnd(int nValue) : m_nValue(nValue) {}

CNullWnd::~CNullWnd() = default;

BOOL CNullWnd::PreCreateWindow(CREATESTRUCT& cs) {
  WNDCLASSW wc{};
  // The class is registered with the first window; later ones find it.
  if (!::GetClassInfoW(cs.hInstance, kClassName, &wc)) {
    // Without this style Windows sends no WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = cs.hInstance;
    wc.lpszClassName = kClassName;
    // FALSE makes the window's creation fail.
    if (!::RegisterClassW(&wc)) return FALSE;
  }
  cs.lpszClass = kClassName;
  return TRUE;
}

// The parent gets the point in its own client area, as though the picture
// were part of it: a drag by the picture keeps the pointer where it took hold.
void CNullWnd::Forward(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  // Read as signed, because a captured pointer can be left of or above the window: 0xFFFB is -5.
  POINT at{(short)LOWORD(lParam), (short)HIWORD(lParam)};
  ::MapWindowPoints(m_hWnd, parent, &at, 1);
  ::PostMessageW(parent, message, wParam, MAKELPARAM(at.x, at.y));
}

LRESULT CNullWnd::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  Forward(WM_LBUTTONDOWN, wParam, lParam);
  return 0;
}

LRESULT CNullWnd::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  Forward(WM_MOUSEMOVE, wParam, lParam);
  return 0;
}

LRESULT CNullWnd::OnRButtonDown(WPARAM, LPARAM lParam) {
  // The parent gets no key flags with this one.
  Forward(WM_RBUTTONDOWN, 0, lParam);
  return Default();
}

LRESULT CNullWnd::OnLButtonUp(WPARAM wParam, LPARAM lParam) {
  Forward(WM_LBUTTONUP, wParam, lParam);
  return Default();
}

LRESULT CNullWnd::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  Forward(WM_LBUTTONDBLCLK, wParam, lParam);
  return Default();
}

LRESULT CNullWnd::OnMouseLeave(WPARAM, LPARAM) {
  // Windows ends the tracking with this message, so another one comes only after a new request.
  m_bTracking = FALSE;
  if (const HWND parent = ::GetParent(m_hWnd)) ::PostMessageW(parent, WM_MOUSELEAVE, 0, 0);
  return 0;
}
