// When the main window closes. Ctrl+C, SIGTERM, a logout and the close button
// all arrive as WM_CLOSE, which a modal loop (a box, a dialog) dispatches
// while the handler that opened it still waits for its answer; destroying the
// window then would leave that handler on a deleted object. Such a close ends
// the boxes over the window as Cancel would, and the window closes once no
// handler of it runs any more.
#include "MenuWnd.h"

namespace {

// Main-window messages being handled on the window's thread, nested ones included.
thread_local int t_handlersRunning = 0;
thread_local bool t_closeWaits = false;

void EndBoxOver(HWND window) {
  HWND box = GetLastActivePopup(window);
  if (box != nullptr && box != window) EndDialog(box, IDCANCEL);
}

}  // namespace

LRESULT CMenuWnd::HandleClosingLater(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND window = m_hWnd;
  const bool boxOver = !::IsWindowEnabled(window);
  if (message == WM_CLOSE && (t_handlersRunning > 0 || boxOver)) {
    t_closeWaits = true;
    EndBoxOver(window);
    return 0;
  }
  if (message == WM_CLOSE) t_closeWaits = false;
  // A box opened while the close waits is ended as soon as it disables the window.
  if (message == WM_ENABLE && wParam == FALSE && t_closeWaits) ::PostMessageW(window, WM_CLOSE, 0, 0);
  ++t_handlersRunning;
  const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
  --t_handlersRunning;
  // Nothing of the object is touched here: the message may have destroyed it.
  if (t_handlersRunning == 0 && t_closeWaits && ::IsWindow(window) && ::IsWindowEnabled(window)) {
    t_closeWaits = false;
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  return result;
}
