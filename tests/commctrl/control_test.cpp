/*
 * Drives real controls through injected input and records what they send to their parent window.
 * SetUp points g_current at the running test, and ParentProc appends each notification, scroll,
 * command or draw message to g_heard before it offers the message to the test's handler. The input
 * helpers turn client points into screen points, inject the event and pump the queue, so its
 * effects can be read from TakeHeard when they return. MakeParent has to come before MakeControl,
 * which uses the stored parent.
 */
#include "control_test.h"

#include <filesystem>

#include "golden_picture.h"
#include "kernel/clock.h"

namespace {

// The window procedure is a plain function and finds the test here; while this is null it records
// nothing and asks no handler.
ControlTest* g_current = nullptr;
std::vector<Heard> g_heard;

bool FromListView(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  return std::u16string_view(name) == WC_LISTVIEWW;
}

int ValueOf(const NMHDR& header, LPARAM lParam) {
  const UINT code = header.code;
  if (code == UDN_DELTAPOS) return reinterpret_cast<const NMUPDOWN*>(lParam)->iPos;
  // Notification codes count down from their base, so as unsigned numbers HDN_TRACKW is the low
  // end of the range and HDN_ITEMCHANGINGW the high end.
  if (code >= HDN_TRACKW && code <= HDN_ITEMCHANGINGW) return reinterpret_cast<const NMHEADERW*>(lParam)->iItem;
  // Key and focus notifications carry other structures without an item index, so they report 0
  // instead of a misread field.
  if (FromListView(header.hwndFrom) && code != LVN_KEYDOWN && code != NM_SETFOCUS && code != NM_KILLFOCUS)
    return reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem;
  return 0;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlTest* test = g_current;
  const bool heard = message == WM_NOTIFY || message == WM_HSCROLL || message == WM_VSCROLL ||
                     message == WM_COMMAND || message == WM_DRAWITEM;
  if (heard && test) {
    Heard h{message, 0, 0};
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      h.code = header->code;
      h.value = ValueOf(*header, lParam);
    } else if (message == WM_DRAWITEM) {
      h.value = (int)reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemID;
      h.code = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->itemAction;
    } else if (message == WM_COMMAND) {
      h.code = HIWORD(wParam);
      h.value = LOWORD(wParam);
    } else {
      h.code = LOWORD(wParam);
      // The high word is a signed 16-bit position: 0xFFFF is -1, not 65535.
      h.value = (short)HIWORD(wParam);
    }
    // How often these two arrive depends on painting, which would make the recorded sequences
    // unstable. The handler below still gets them.
    const bool noise = message == WM_NOTIFY && (h.code == LVN_GETDISPINFOW || h.code == NM_CUSTOMDRAW);
    // Recorded before the handler answers, so a notification the test refuses is heard too, and
    // any messages its answer causes come after it.
    if (!noise) g_heard.push_back(h);
  }
  if (test && test->handler)
    if (auto answer = test->handler(message, wParam, lParam)) return *answer;
  if (message == WM_PAINT) {  // erased with the class brush, as a dialog's surface is
    PAINTSTRUCT ps;
    // Validates the update region; otherwise WM_PAINT would keep coming and Pump would never run
    // dry.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void ControlTest::SetUp() {
  InitCommonControls();
  g_current = this;
  g_heard.clear();
  // Runs once per process, since registering the same class name again would fail; later tests
  // reuse the result.
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"CommctrlTestParent";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    return RegisterClassExW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
}

void ControlTest::TearDown() {
  ReleaseCapture();
  // Key state outlives a test, so a modifier left down by one that stopped early would change the
  // next test's clicks.
  for (UINT key : {VK_LSHIFT, VK_LCONTROL, VK_LMENU}) PelkoInjectKey(key, 0, FALSE, 0);
  Pump();
  if (parent && IsWindow(parent)) DestroyWindow(parent);
  Pump();
  handler = nullptr;
  g_current = nullptr;
  g_heard.clear();
}

HWND ControlTest::MakeParent(int x, int y, int width, int height) {
  // A popup without border or caption: its client area is the whole rectangle, so child positions
  // are plain offsets from x and y.
  parent = CreateWindowExW(0, u"CommctrlTestParent", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width,
                           height, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(parent);
  SetActiveWindow(parent);
  return parent;
}

HWND ControlTest::MakeControl(LPCWSTR className, DWORD style, int x, int y, int width, int height, int id,
                              DWORD exStyle) {
  // For a child window the menu argument holds its id, which comes back in the low word of
  // WM_COMMAND's wParam.
  return CreateWindowExW(exStyle, className, u"", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                         (HMENU)(INT_PTR)id, nullptr, nullptr);
}

std::vector<Heard> ControlTest::TakeHeard() { return std::exchange(g_heard, {}); }

// Empties the whole record, so scroll, command and draw messages heard so far are dropped as well.
std::vector<UINT> ControlTest::TakeNotifyCodes() {
  std::vector<UINT> codes;
  for (const Heard& h : TakeHeard())
    if (h.message == WM_NOTIFY) codes.push_back(h.code);
  return codes;
}

namespace {

POINT OnScreen(HWND window, int x, int y) {
  POINT p{x, y};
  // For a window whose client area starts at (100, 100) on the screen, the point (90, 10) becomes
  // (190, 110).
  ClientToScreen(window, &p);
  return p;
}

}  // namespace

void ControlTest::MoveTo(HWND window, int x, int y) {
  const POINT p = OnScreen(window, x, y);
  PelkoInjectMouseMove(p.x, p.y);
  Pump();
}

void ControlTest::Press(HWND window, int x, int y, PelkoMouseButton button) {
  const POINT p = OnScreen(window, x, y);
  // The pointer moves first, so a press away from its last position also brings the control a
  // mouse move.
  PelkoInjectMouseMove(p.x, p.y);
  PelkoInjectMouseButton(button, TRUE, p.x, p.y);
  Pump();
}

void ControlTest::Release(HWND window, int x, int y, PelkoMouseButton button) {
  const POINT p = OnScreen(window, x, y);
  PelkoInjectMouseMove(p.x, p.y);
  PelkoInjectMouseButton(button, FALSE, p.x, p.y);
  Pump();
}

void ControlTest::Click(HWND window, int x, int y, PelkoMouseButton button) {
  Press(window, x, y, button);
  Release(window, x, y, button);
}

void ControlTest::Tap(UINT key, const std::vector<UINT>& held) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  // Held keys come up in reverse order: Shift and Control held around a key go down as Shift,
  // Control, key and come up as key, Control, Shift.
  for (auto it = held.rbegin(); it != held.rend(); ++it) PelkoInjectKey(*it, 0, FALSE, 0);
  Pump();
}

void ControlTest::Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Turns key messages into the character messages that edit boxes need for typed text.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ControlTest::PumpFor(unsigned ms) {
  const uint64_t until = PelkoNow() + ms;
  for (;;) {
    Pump();
    // Read once: a slow pump may have run past the end, and the time left must not wrap.
    const uint64_t now = PelkoNow();
    if (now >= until) return;
    // Wakes on input or when the time left is over, then pumps and measures again: if input comes
    // 30 ms into a wait of 100, the next wait is at most 70.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, (DWORD)(until - now), QS_ALLINPUT);
  }
}

void ControlTest::ExpectPicture(HWND topLevel, const std::string& name) {
  Pump();
  // The name "header" compares against header.png in the golden directory and passes
  // header.actual.png in the temporary directory as the other path.
  ExpectWindowLikeGolden(topLevel, std::string(PELKO_COMMCTRL_GOLDEN) + "/" + name + ".png",
                         (std::filesystem::temp_directory_path() / (name + ".actual.png")).string());
}
