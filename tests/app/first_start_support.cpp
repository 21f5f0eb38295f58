/*
 * Runs the player's main window inside the test's own thread and drives it with injected keys.
 * Registry values are written first, StartMainWindow then brings the window up, and
 * CloseMainWindow takes it down. In between, messages are dispatched while PumpUntil or PumpFor
 * runs, so these stand in for the program's message loop. WaitFor merely sleeps between questions,
 * which suits a player in another process.
 */
#include "first_start_support.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ChannelLookup.h"
#include "DlgChannel.h"
#include "MenuWnd.h"
#include "QuarnApp.h"
#include "base/unicode.h"
#include "dialogs_channel_ids.h"
#include "display/framebuffer.h"
#include "paths/pathmap.h"
#include "user/input_injection.h"
#include "user/messagebox.h"

namespace app_test {

void WriteInstalledDirectXVersion() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\DirectX", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  const std::u16string version = u"4.09.00.0904";
  // The size is in bytes and takes in the terminating null: 12 characters and the null make 26
  // bytes.
  RegSetValueExW(key, u"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                 (DWORD)((version.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// The whole text must match to be answered No; other boxes get the default answer for their type.
// The policy holds its own copy of the question, as it is called after this returns.
void DeclineTheScanQuestion(const char16_t* question) {
  PelkoSetMessageBoxPolicy([question = std::u16string(question)](const PelkoMessageBoxRecord& box) {
    return box.text == question ? IDNO : PelkoDefaultMessageBoxAnswer(box.type);
  });
}

void ShowChannelWindowAtStart(bool shown) {
  HKEY general = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE, nullptr,
                      &general, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD show = shown ? 1 : 0;
  RegSetValueExW(general, u"ShowChannel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&show), sizeof show);
  RegCloseKey(general);
}

CMenuWnd* StartMainWindow(CQuarnApp& app, const WCHAR* commandLine) {
  // The application keeps this pointer, not a copy, so the command line must outlive its use
  // there.
  app.m_lpCmdLine = const_cast<LPTSTR>(commandLine);
  WriteInstalledDirectXVersion();
  if (app.InitInstance()) return app.m_pMenuWnd;
  app.ExitInstance();
  // Drains what the failed start left in the queue, so the next test does not meet it.
  PumpFor(0);
  return nullptr;
}

void KeepPlaylistInHome(CMenuWnd* window) {
  window->m_strProgramFolder = (PelkoFromNativePath(std::getenv("HOME")) + u"\\").c_str();
}

void TakeKeyboard(HWND window) {
  PelkoInjectFocus(window);
  // Releases the left modifiers, since one still held would turn the next key into a shortcut.
  for (UINT key : {VK_LMENU, VK_LCONTROL, VK_LSHIFT}) PelkoInjectKey(key, 0, FALSE, 0);
}

void CloseMainWindow(CQuarnApp& app) {
  if (HWND window = app.GetMainWndHandle()) SendMessageW(window, WM_CLOSE, 0, 0);
  app.ExitInstance();
  // The destroyed main window asked the pump to end: the test's thread goes on.
  PumpFor(0);
  // As the program's main does when its application has ended.
  AfxDeleteTempWindows();
}

// The queue is emptied before the condition is asked, and the condition before the deadline, so
// even a timeout of 0 dispatches what is pending and asks once.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message left by a closed window must not end the test's waiting.
      if (msg.message == WM_QUIT) continue;
      CWinApp* app = AfxGetApp();
      if (app == nullptr || !app->PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }

// The deadline is looked at between calls of ready, so a ready that itself waits 2000 ms can
// overrun ms by about that much.
bool WaitFor(const std::function<bool()>& ready, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void Press(UINT key, const std::vector<UINT>& held) {
  for (UINT h : held) PelkoInjectKey(h, 0, TRUE, 0);
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
  // Modifiers go up in reverse order, after the key, as a hand lets go of them.
  for (auto h = held.rbegin(); h != held.rend(); ++h) PelkoInjectKey(*h, 0, FALSE, 0);
  PumpFor(30);
}

int StationIndex(int khz) {
  for (int index = 0; index < GetChannelCount(); ++index) {
    int stationKHz = 0, rate = 0;
    CString broadcaster, station;
    if (GetChannelInfo(index, &stationKHz, &broadcaster, &station, &rate) && stationKHz == khz) return index;
  }
  return -1;
}

SYSTEMTIME SecondsAfter(const SYSTEMTIME& time, int seconds) {
  FILETIME at{};
  SystemTimeToFileTime(&time, &at);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = at.dwLowDateTime;
  ticks.HighPart = at.dwHighDateTime;
  // File times count 100 ns ticks, 10000000 to a second. Adding to the joined 64 bits carries
  // between the halves and over midnight: 23:59:50 plus 20 gives 00:00:10 the next day.
  ticks.QuadPart += static_cast<LONGLONG>(seconds) * 10000000LL;
  at.dwLowDateTime = ticks.LowPart;
  at.dwHighDateTime = ticks.HighPart;
  SYSTEMTIME later{};
  FileTimeToSystemTime(&at, &later);
  return later;
}

SYSTEMTIME LocalTimeIn(int seconds) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return SecondsAfter(now, seconds);
}

void KeepWindowPicture(HWND window, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  PelkoSaveWindowImage(window, PelkoUtf8ToUtf16(path).c_str());
  // The variable names an existing folder; copy_file throws when the copy fails.
  if (const char* keep = std::getenv("PELKO_KEEP_SHOTS"))
    std::filesystem::copy_file(path, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
}

namespace {

constexpr UINT kRunSteps = WM_USER + 1;
// One slot: steps set before the earlier ones ran replace them.
std::function<void()> g_steps;

LRESULT CALLBACK StepsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunSteps && g_steps) {
    // Emptied before the call, because the steps may run a nested loop or set new steps.
    auto steps = std::move(g_steps);
    g_steps = nullptr;
    steps();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// The posted message is taken by whichever loop next runs on this thread, a modal dialog's
// included, so call this just before the call that blocks.
void RunInNextMessageLoop(std::function<void()> steps) {
  static HWND window = nullptr;
  if (!IsWindow(window)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &StepsProc;
    wc.lpszClassName = u"PelkoTestNextLoopSteps";
    RegisterClassW(&wc);  // fails harmlessly once registered
    window = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  g_steps = std::move(steps);
  PostMessageW(window, kRunSteps, 0, 0);
}

HWND ChannelPageReservationButton(CMenuWnd* window) {
  if (window->m_pDlgChannel == nullptr) return nullptr;
  HWND found = nullptr;
  EnumChildWindows(
      window->m_pDlgChannel->m_hWnd,
      [](HWND child, LPARAM into) {
        // Visibility counts the parents too, so a button on a hidden page is passed over.
        if (GetDlgCtrlID(child) != IDC_TV_RESERVATIONS || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(into) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace app_test
