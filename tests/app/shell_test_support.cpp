#include "shell_test_support.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/unicode.h"
#include "first_start_support.h"
#include "paths/pathmap.h"

namespace shell_test {

namespace {
ShellTestApp theApp;
}

int RecordingMenuWnd::ImportIepgFile(const CString& path) {
  App().imports.push_back(path);
  return 1;
}

void RecordingMenuWnd::OpenCommandLinePath(const CString& path) { App().opens.push_back(path); }

ShellTestApp& App() { return theApp; }

CMenuWnd* StartPlayer(const WCHAR* commandLine, bool channelWindow) {
  App().imports.clear();
  App().opens.clear();
  App().m_lpCmdLine = const_cast<LPTSTR>(commandLine);
  app_test::WriteInstalledDirectXVersion();
  app_test::DeclineTheScanQuestion(kScanQuestionText);
  // The window is measured without the docked channel window unless a test asks for it
  // (a player closed earlier may have stored either). Into the registry itself: before the
  // first start the application's profile is not there yet.
  HKEY general = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE, nullptr,
                      &general, nullptr) == ERROR_SUCCESS) {
    const DWORD show = channelWindow ? 1 : 0;
    RegSetValueExW(general, u"ShowChannel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&show), sizeof show);
    RegCloseKey(general);
  }
  if (App().InitInstance()) return App().m_pMenuWnd;
  App().ExitInstance();
  PumpUntil([] { return false; }, 0);
  return nullptr;
}

void KeepPlaylistInHome(CMenuWnd* window) {
  window->m_strProgramFolder = (PelkoFromNativePath(std::getenv("HOME")) + u"\\").c_str();
}

void ClosePlayer() {
  if (HWND window = App().GetMainWndHandle()) SendMessageW(window, WM_CLOSE, 0, 0);
  App().ExitInstance();
  // The destroyed main window asked the pump to end: the test's thread goes on.
  PumpUntil([] { return false; }, 0);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::vector<std::string> TakeMessageBoxes() {
  std::vector<std::string> boxes;
  for (const PelkoMessageBoxRecord& box : PelkoMessageBoxHistory())
    boxes.push_back(PelkoUtf16ToUtf8(box.caption) + ": " + PelkoUtf16ToUtf8(box.text));
  PelkoClearMessageBoxHistory();
  return boxes;
}

}  // namespace shell_test
