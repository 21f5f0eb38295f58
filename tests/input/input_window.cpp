/*
 * Gives tests windows that log each message before a hook or DefWindowProcW handles it. The log,
 * the hook and the list of top-level windows are function-local statics shared by all tests in the
 * process. A test injects input, calls Pump to have it delivered, then takes the log; TearDown
 * resets the shared state.
 */
#include "input_window.h"

namespace {

InputHook& Hook() {
  static InputHook hook;
  return hook;
}

LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  InputLog().push_back(Seen{hwnd, message, wParam, lParam});
  LRESULT result = 0;
  // The first test matters: calling an empty std::function throws.
  if (Hook() && Hook()(hwnd, message, wParam, lParam, result)) return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::vector<HWND>& Made() {
  static std::vector<HWND> made;
  return made;
}

const WCHAR* ClassName(bool doubleClicks) {
  // The static's initializer runs once, so both classes are registered on the first call only.
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = InputProc;
    wc.lpszClassName = u"InputTest";
    RegisterClassExW(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"InputTestDbl";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  return doubleClicks ? u"InputTestDbl" : u"InputTest";
}

}  // namespace

std::vector<Seen>& InputLog() {
  static std::vector<Seen> log;
  return log;
}

std::vector<Seen> TakeLogged(std::initializer_list<UINT> kinds) {
  std::vector<Seen> out;
  for (const Seen& s : InputLog())
    for (UINT k : kinds)
      if (s.message == k) out.push_back(s);
  // Drops the whole log, including messages of kinds not asked for, so ask for all the kinds of
  // interest in one call.
  InputLog().clear();
  return out;
}

std::vector<UINT> TakeMessages(std::initializer_list<UINT> kinds) {
  std::vector<UINT> out;
  for (const Seen& s : TakeLogged(kinds)) out.push_back(s.message);
  return out;
}

void SetInputHook(InputHook hook) { Hook() = std::move(hook); }

HWND MakeInputWindow(int x, int y, int width, int height, HWND parent, bool doubleClicks, DWORD style) {
  const DWORD kind = parent ? WS_CHILD : WS_POPUP;
  HWND w = CreateWindowExW(0, ClassName(doubleClicks), u"", kind | WS_VISIBLE | style, x, y, width, height, parent,
                           nullptr, nullptr, nullptr);
  // Children aren't recorded, since destroying the parent destroys them.
  if (parent == nullptr) Made().push_back(w);
  return w;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Click(int x, int y, PelkoMouseButton button) {
  PelkoInjectMouseButton(button, TRUE, x, y);
  PelkoInjectMouseButton(button, FALSE, x, y);
}

void Tap(UINT key, const std::vector<UINT>& held) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  for (auto it = held.rbegin(); it != held.rend(); ++it) PelkoInjectKey(*it, 0, FALSE, 0);
}

void InputTest::TearDown() {
  // Goes first because a hook may hold references to locals of the finished test body.
  SetInputHook(nullptr);
  ReleaseCapture();
  for (UINT key = 1; key < 256; ++key) {
    // A held key has the top bit set, which makes the SHORT negative.
    if (GetAsyncKeyState((int)key) >= 0) continue;
    // VK_CANCEL (3) lies among the button codes 1 to 6 but is a key.
    if (key >= VK_LBUTTON && key <= VK_XBUTTON2 && key != VK_CANCEL) {
      const PelkoMouseButton button = key == VK_LBUTTON   ? PELKO_BUTTON_LEFT
                                      : key == VK_RBUTTON ? PELKO_BUTTON_RIGHT
                                      : key == VK_MBUTTON ? PELKO_BUTTON_MIDDLE
                                      : key == VK_XBUTTON1 ? PELKO_BUTTON_X1
                                                           : PELKO_BUTTON_X2;
      POINT at;
      GetCursorPos(&at);
      PelkoInjectMouseButton(button, FALSE, at.x, at.y);
    } else if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
      PelkoInjectKey(key, 0, FALSE, 0);
    }
  }
  Pump();
  for (HWND w : Made())
    if (IsWindow(w)) DestroyWindow(w);
  Made().clear();
  Pump();
  InputLog().clear();
}
