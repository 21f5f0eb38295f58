#include "ClosingLater.h"

namespace {

// The main window's messages being handled on its thread, nested ones included.
thread_local int t_handlersRunning = 0;
thread_local bool t_closeWaits = false;

bool OwnedBy(HWND window, HWND owner) {
  for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER))
    if (up == owner) return true;
  return false;
}

// Ends what keeps a handler of the window waiting: its menu and a move loop,
// then every modal box and dialog over it however it was opened (its owner
// may be another box, or the window a button's tooltip in front of it).
void EndWhatHolds(HWND window) {
  SendMessageW(window, WM_CANCELMODE, 0, 0);
  PelkoEnumModalDialogs(
      [](HWND dialog, LPARAM main) -> BOOL {
        if (OwnedBy(dialog, reinterpret_cast<HWND>(main))) EndDialog(dialog, IDCANCEL);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(window));
}

}  // namespace

namespace closing_later {

bool Waits(HWND window, UINT message, WPARAM wParam) {
  if (message == WM_CLOSE) {
    if (t_handlersRunning > 0 || !IsWindowEnabled(window)) {
      t_closeWaits = true;
      EndWhatHolds(window);
      return true;
    }
    t_closeWaits = false;
  }
  // A box opened while the close waits is ended as soon as it disables the window.
  if (message == WM_ENABLE && wParam == FALSE && t_closeWaits) PostMessageW(window, WM_CLOSE, 0, 0);
  return false;
}

void Enter() { ++t_handlersRunning; }

void Leave(HWND window) {
  --t_handlersRunning;
  if (t_handlersRunning == 0 && t_closeWaits && IsWindow(window) && IsWindowEnabled(window)) {
    t_closeWaits = false;
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace closing_later
