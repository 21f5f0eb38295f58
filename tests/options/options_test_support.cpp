#include "options_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "MainWindowMessages.h"
#include "base/unicode.h"
#include "display/framebuffer.h"
#include "user/input_injection.h"

namespace options_test {

namespace {

constexpr UINT kRunSteps = WM_APP + 77;

// ClearOptionsProfile empties just these sections, so values stored under a section not listed
// here survive into the next test.
const WCHAR* const kSections[] = {u"Settings\\general", u"Settings\\video",  u"Settings\\audio",
                                  u"Settings\\osd",     u"Settings\\update", u"Settings\\caption"};

std::string Utf8(const std::u16string& text) { return PelkoUtf16ToUtf8(text); }

// One quoted REGEDIT5 string from `at` (just after the opening quote).
std::string Unquote(const std::string& line, size_t& at) {
  // A backslash takes the next character with it, so an escaped quote does not end the string and
  // a doubled backslash yields one. On return `at` lies one past the closing quote.
  std::string out;
  while (at < line.size() && line[at] != '"') {
    if (line[at] == '\\' && at + 1 < line.size()) {
      const char next = line[++at];
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    } else {
      out += line[at];
    }
    ++at;
  }
  ++at;  // the closing quote
  return out;
}

}  // namespace

CWinApp& OptionsApp() {
  // Never deleted, so it stays valid even while static objects are being destroyed.
  static CWinApp* app = [] {
    auto* made = new CWinApp(u"Pelko");
    made->SetRegistryKey(u"");
    return made;
  }();
  return *app;
}

void ClearOptionsProfile() {
  // A null entry name makes WriteProfileString delete the whole section.
  for (const WCHAR* section : kSections) OptionsApp().WriteProfileString(section, nullptr, nullptr);
}

std::optional<std::string> StoredValue(const std::string& section, const std::string& key) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream file(std::string(config ? config : ".") + "/pelko/user.reg");
  const std::string wantedKey = "[HKEY_CURRENT_USER\\Software\\Pelko\\" + section + "]";
  const std::string wantedName = "\"" + key + "\"=";
  std::string line;
  bool inKey = false;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Each header switches matching on or off, so a value of the same name under another key is
      // passed over.
      inKey = line == wantedKey;
      continue;
    }
    if (!inKey || line.compare(0, wantedName.size(), wantedName) != 0) continue;
    const std::string data = line.substr(wantedName.size());
    // The data is eight hex digits: ffffffff parses as 4294967295 and the cast turns it into "-1".
    if (data.compare(0, 6, "dword:") == 0) return std::to_string((int32_t)std::stoul(data.substr(6), nullptr, 16));
    if (!data.empty() && data[0] == '"') {
      size_t at = 1;
      return Unquote(data, at);
    }
    // Other types come back raw in angle brackets, so hex:01 reads as "<hex:01>" and differs from
    // an absent value.
    return "<" + data + ">";
  }
  return std::nullopt;
}

StandInMainWindow::StandInMainWindow() {
  CreateEx(0, AfxRegisterWndClass(0), u"stand-in", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  OptionsApp().m_pMainWnd = this;
}

StandInMainWindow::~StandInMainWindow() {
  if (OptionsApp().m_pMainWnd == this) OptionsApp().m_pMainWnd = nullptr;
  DestroyWindow();
}

void StandInMainWindow::RunSoon(std::function<void()> steps) {
  m_steps = std::move(steps);
  PostMessage(kRunSteps);
}

LRESULT StandInMainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kRunSteps:
      // Moved out first, so the steps can call RunSoon without replacing the function that is
      // running.
      if (auto steps = std::move(m_steps)) steps();
      return 0;
    case WM_OPTIONS_APPLIED:
    case WM_VIDEO_ADJUST_CHANGED: {
      const std::string name = message == WM_OPTIONS_APPLIED ? "options applied" : "video adjust";
      // The snapshot is read before the handler returns; an unset function gives an empty string,
      // since calling it would throw.
      m_arrivals.push_back(Arrival{name, lParam, m_snapshot ? m_snapshot() : std::string()});
      m_log.push_back(name);
      return 1;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

HWND Control(HWND page, int id) { return ::GetDlgItem(page, id); }

void RunQueue() {
  MSG msg;
  // Handlers may post more messages, and the loop runs those too before it ends.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (PelkoMfcPreTranslateModal(&msg, nullptr)) continue;
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // Gives the dialog its keyboard handling; a message it takes is already processed and must not
    // be dispatched again.
    if (root && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ClickControl(HWND page, int id) {
  HWND control = Control(page, id);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(control, nullptr) << id;
  RECT r;
  GetClientRect(control, &r);
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(control, &at);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, at.x, at.y);
  PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, at.x, at.y);
  RunQueue();
}

namespace {

void TapKey(UINT key) {
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
}

}  // namespace

void ChooseComboItem(HWND page, int id, int index) {
  HWND combo = Control(page, id);
  ASSERT_NE(combo, nullptr) << id;
  SendMessageW(GetAncestor(combo, GA_ROOT), WM_NEXTDLGCTL, (WPARAM)combo, TRUE);
  RunQueue();
  // Home selects item 0, so index 2 takes two Downs whatever was selected before.
  TapKey(VK_HOME);
  for (int i = 0; i < index; ++i) TapKey(VK_DOWN);
  RunQueue();
  ASSERT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), index) << id;
}

void TypeInto(HWND page, int id, const std::u16string& text) {
  HWND edit = Control(page, id);
  ASSERT_NE(edit, nullptr) << id;
  SendMessageW(GetAncestor(edit, GA_ROOT), WM_NEXTDLGCTL, (WPARAM)edit, TRUE);
  // Selecting everything makes the injected text replace the old content.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  RunQueue();
  PelkoInjectText(text.c_str());
  RunQueue();
}

std::u16string WindowText(HWND window) {
  WCHAR text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::string Shown(HWND page, int id) {
  HWND control = Control(page, id);
  if (control == nullptr) return "<no control>";
  WCHAR className[64] = {};
  GetClassNameW(control, className, 64);
  const std::u16string kind = className;
  // Any state but checked, the indeterminate one included, reads as "0".
  if (kind == u"Button") return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
  if (kind == u"ComboBox") {
    const LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return "<none>";
    WCHAR text[256] = {};
    SendMessageW(control, CB_GETLBTEXT, (WPARAM)selected, (LPARAM)text);
    return Utf8(text);
  }
  return Utf8(WindowText(control));
}

DWORD PixelAt(HWND window, int x, int y) {
  HWND root = GetAncestor(window, GA_ROOT);
  POINT at{x, y};
  ClientToScreen(window, &at);
  RECT frame;
  GetWindowRect(root, &frame);
  DWORD argb = 0;
  // The framebuffer starts at the window's outer corner, not its client area: screen point
  // (108,130) in a frame at (100,100) is pixel (8,30).
  EXPECT_TRUE(PelkoFramebufferPixel(root, at.x - frame.left, at.y - frame.top, &argb));
  return argb & 0x00FFFFFF;
}

}  // namespace options_test
