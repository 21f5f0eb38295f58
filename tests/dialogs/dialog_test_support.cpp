/*
 * Plays the user and collects what dialogs report, so that tests can check both. Keys, clicks and
 * text are injected as input, and tests run Pump afterwards to empty the thread's queue, through a
 * dialog's keyboard handling when one is given. The recording procedure appends the WM_COMMAND
 * messages it gets to one shared list, which the fixture clears before each test. Afterwards the
 * fixture releases modifiers and the mouse capture and destroys the thread's windows.
 */
#include "dialog_test_support.h"

#include <filesystem>

#include "golden_picture.h"

void Pump(HWND dialog) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // An earlier message may have destroyed the dialog, so the handle is checked anew each time. A
    // message IsDialogMessageW has handled must not be dispatched again.
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Click(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
}

void Tap(UINT key, const std::vector<UINT>& held) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  // Held keys go up after the key itself, in reverse order, so they count as down for the whole
  // tap.
  for (auto it = held.rbegin(); it != held.rend(); ++it) PelkoInjectKey(*it, 0, FALSE, 0);
}

void Type(const std::u16string& text) { PelkoInjectText(text.c_str()); }

std::vector<Notification>& Notifications() {
  static std::vector<Notification> seen;
  return seen;
}

INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      Notifications().push_back(Notification{LOWORD(wParam), HIWORD(wParam)});
      // The id becomes the result of a modal dialog, as DialogBoxParamW returns it.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

int FocusedId() {
  HWND focus = GetFocus();
  return focus ? GetDlgCtrlID(focus) : 0;
}

void ExpectLooksLike(HWND topLevel, const std::string& name) {
  Pump();
  ExpectWindowLikeGolden(topLevel, std::string(PELKO_DIALOGS_GOLDEN) + "/" + name + ".png",
                         (std::filesystem::temp_directory_path() / ("dialogs-" + name + ".png")).string());
}

void DialogTest::SetUp() { Notifications().clear(); }

namespace {

// A key let go after its dialog ended reaches no window, so the thread still
// thinks it down; modifiers are let go where a window hears it.
void ReleaseModifiers() {
  HWND sink = CreateWindowExW(0, u"Static", nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr);
  PelkoInjectFocus(sink);
  SetFocus(sink);
  for (UINT key : {VK_LMENU, VK_RMENU, VK_LCONTROL, VK_RCONTROL, VK_LSHIFT, VK_RSHIFT}) PelkoInjectKey(key, 0, FALSE, 0);
  Pump();
  DestroyWindow(sink);
}

}  // namespace

void DialogTest::TearDown() {
  ReleaseModifiers();
  ReleaseCapture();
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM) -> BOOL {
        DestroyWindow(w);
        return TRUE;
      },
      0);
  Pump();
}
