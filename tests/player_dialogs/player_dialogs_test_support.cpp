/*
 * Lets a test drive a modal dialog from within the dialog's own message loop. RunInModalLoop
 * stores the steps in one shared state and posts a private message to the owner window; the loop
 * of the DoModal call that follows dispatches it, and OwnerProc then runs the steps. The same
 * state holds the log of received messages and the current owner, so one OwnerWindow should be
 * alive at a time. The pumping helpers measure time on the program's own clock, and the layout and
 * picture checks read the live window, so they belong inside the steps.
 */
#include "player_dialogs_test_support.h"

#include <commctrl.h>

#include <filesystem>

#include "base/unicode.h"
#include "golden_picture.h"
#include "kernel/clock.h"

namespace dialogs_test {

namespace {

constexpr UINT kRunSteps = WM_APP + 77;
constexpr const WCHAR* kOwnerClass = u"PelkoDialogsTestOwner";

// The window procedure is a plain function without an object, so what it needs is kept here. The
// owner is null once the OwnerWindow is gone, and is tested before each use.
struct OwnerState {
  std::vector<Received> log;
  std::function<void()> steps;
  OwnerWindow* owner = nullptr;
};

OwnerState& State() {
  static OwnerState state;
  return state;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunSteps) {
    // The steps are moved out before they run, because they may call RunInModalLoop for a dialog
    // they open themselves, which fills the same slot while these are still running.
    auto steps = std::move(State().steps);
    if (steps) steps();
    return 0;
  }
  if (message == WM_TIMER) {
    // Timer ticks reach onMessage but are not logged, so they do not mix with the messages the
    // dialogs send.
    if (State().owner && State().owner->onMessage) State().owner->onMessage(message, wParam, lParam);
    return 0;
  }
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  if (message == WM_COMMAND || message == WM_DEVICECHANGE || key || (message >= WM_USER && message < WM_APP)) {
    State().log.push_back({message, wParam, lParam});
    if (State().owner && State().owner->onMessage) State().owner->onMessage(message, wParam, lParam);
    return message == WM_DEVICECHANGE ? TRUE : 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::string ClassOf(HWND window) {
  WCHAR name[64] = {};
  GetClassNameW(window, name, 64);
  return PelkoUtf16ToUtf8(name);
}

}  // namespace

CWinApp& App() {
  static CWinApp* app = [] {
    auto* created = new CWinApp(u"Pelko");
    created->SetRegistryKey(u"");
    InitCommonControls();
    return created;
  }();
  return *app;
}

OwnerWindow::OwnerWindow() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = kOwnerClass;
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  // Drops the log and any steps left by an earlier owner, so each test counts from zero.
  State() = OwnerState{};
  State().owner = this;
  m_hwnd = CreateWindowExW(0, kOwnerClass, u"Pelko", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                           nullptr, nullptr);
}

OwnerWindow::~OwnerWindow() {
  if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  // Keeps OwnerProc from calling onMessage through an object that no longer exists.
  State().owner = nullptr;
}

std::vector<Received>& OwnerWindow::Log() { return State().log; }

size_t OwnerWindow::Count(UINT message, WPARAM wParam) const {
  size_t count = 0;
  // A wParam of -1 stands for any value, so messages that really carry -1 cannot be counted
  // separately.
  for (const Received& r : State().log) count += r.message == message && (wParam == (WPARAM)-1 || r.wParam == wParam);
  return count;
}

// The message is posted and not sent, so it waits until a loop fetches it; sending it would run
// the steps before the dialog exists. There is one slot, and a second call before the first has
// run replaces its steps.
void OwnerWindow::RunInModalLoop(std::function<void()> steps) {
  State().steps = std::move(steps);
  PostMessageW(m_hwnd, kRunSteps, 0, 0);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const uint64_t deadline = PelkoNow() + (uint64_t)timeoutMs;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // As a modal loop does: the windows take their keys first (accelerators).
      if (PelkoMfcPreTranslateModal(&msg, nullptr)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The condition is tested after the queue is empty and before the deadline, so even a timeout
    // of 0 handles all waiting messages once. Without a condition the loop simply runs until the
    // deadline and returns false.
    if (done && done()) return true;
    if (PelkoNow() >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void PumpFor(int ms) { PumpUntil(nullptr, ms); }

CString ItemText(HWND dialog, int id) {
  WCHAR text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

bool IsShown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
bool IsEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void Press(HWND dialog, int id) {
  // Sent straight to the dialog, so it works on a disabled button too, and it returns after the
  // handler has finished, including any modal dialog the handler opens.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void ExpectTidyLayout(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  struct Placed {
    HWND hwnd;
    RECT rect;
    std::string what;
  };
  std::vector<Placed> placed;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates; the rectangle is converted to the dialog's client
    // area as two points.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const std::string cls = ClassOf(child);
    WCHAR text[256] = {};
    GetWindowTextW(child, text, 256);
    const std::string what = cls + " " + std::to_string(GetDlgCtrlID(child)) + " \"" + PelkoUtf16ToUtf8(text) + "\"";
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << what << " lies outside the dialog";
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const bool groupBox = cls == "Button" && (style & 0xF) == BS_GROUPBOX;
    const bool checkBox = cls == "Button" && ((style & 0xF) == BS_AUTOCHECKBOX || (style & 0xF) == BS_CHECKBOX);
    if (!groupBox) placed.push_back({child, r, what});
    // Texts of buttons and statics fit their controls.
    if ((cls == "Button" || cls == "Static") && text[0] != 0 && (cls != "Static" || (style & 0x1F) <= SS_RIGHT)) {
      HDC dc = GetDC(child);
      // Measured in the control's own font, since a fresh device context has another one selected.
      HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(child, WM_GETFONT, 0, 0));
      RECT need{0, 0, r.right - r.left, 0};
      const bool wraps = cls == "Static" && (style & 0x1F) != SS_LEFTNOWORDWRAP;
      DrawTextW(dc, text, -1, &need, DT_CALCRECT | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
      SelectObject(dc, old);
      ReleaseDC(child, dc);
      int room = r.right - r.left;
      // Sixteen pixels are kept for the frame of a group box or the mark of a check box: a check
      // box 100 wide has 84 left for its text.
      if (groupBox) room -= 16;
      if (checkBox) room -= 16;
      EXPECT_LE(need.right - need.left, room) << what << " is cut";
      if (!groupBox) {
        EXPECT_LE(need.bottom - need.top, r.bottom - r.top) << what << " is cut";
      }
    }
  }
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      // Rectangles that merely touch have an empty intersection, so adjoining controls pass.
      RECT overlap;
      // A combo box's drop-down list is part of its window rectangle only while it is open.
      EXPECT_FALSE(IntersectRect(&overlap, &placed[i].rect, &placed[j].rect))
          << placed[i].what << " overlaps " << placed[j].what;
    }
}

void ExpectLooksLike(HWND dialog, const std::string& name) {
  PumpFor(0);
  UpdateWindow(dialog);
  ExpectWindowLikeGolden(dialog, std::string(PLAYER_DIALOGS_GOLDEN) + "/" + name + ".png",
                         (std::filesystem::temp_directory_path() / ("player-dialogs-" + name + ".png")).string());
}

void RegisterScanDialogClass() {
  static const bool registered = [] {
    // The copy keeps the window procedure of the standard dialog class, so a template naming the
    // new class still behaves as a dialog.
    WNDCLASSW copy{};
    if (!GetClassInfoW(nullptr, u"#32770", &copy)) return false;
    copy.lpszClassName = u"Pelko_1Seg_Search";
    return RegisterClassW(&copy) != 0;
  }();
  ASSERT_TRUE(registered);
}

}  // namespace dialogs_test
