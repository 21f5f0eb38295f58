// The real application object and main window with a window that writes to
// standard output what a second start hands it, for the tests that run two
// player processes. Each report begins with "host: " (the tuner library
// writes lines of its own): "version a b c d", "ready" once the window is
// shown, "ping", "copydata <number> <bytes> <NUL at the end: 1|0>",
// "import <path>", then "reservations <count>" and, when there is one, the
// first entry as "first <station> <channel> <start>-<end>"; and "close",
// "exit" and "message <n above WM_USER>" for what another process must not
// get through.
#include <afxwin.h>

#include <cstdio>
#include <string>

#include "QuarnApp.h"
#include "base/unicode.h"
#include "user/close_on_signal.h"

namespace {

void Say(const std::string& line) {
  std::printf("host: %s\n", line.c_str());
  std::fflush(stdout);
}

class ReportingMenuWnd : public CMenuWnd {
 public:
  int ImportIepgFile(const CString& path) override {
    Say("import " + PelkoUtf16ToUtf8((const WCHAR*)path));
    const int result = CMenuWnd::ImportIepgFile(path);
    Say("reservations " + std::to_string(m_reservations.GetCount()));
    if (!m_reservations.IsEmpty()) {
      const CChannelItem& first = m_reservations.GetHead();
      char times[64];
      std::snprintf(times, sizeof times, " %04d/%02d/%02d %02d:%02d-%02d:%02d", first.start.wYear, first.start.wMonth,
                    first.start.wDay, first.start.wHour, first.start.wMinute, first.end.wHour, first.end.wMinute);
      Say("first " + PelkoUtf16ToUtf8((const WCHAR*)first.station) + " " + std::to_string(first.channel) + times);
    }
    return result;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PING_INSTANCE) Say("ping");
    // What another process must not get through.
    if (message == WM_CLOSE) Say("close");
    if (message == WM_COMMAND && LOWORD(wParam) == ID_APP_EXIT) Say("exit");
    for (UINT pointerMessage : {WM_USER + 6005, WM_USER + 1201, WM_USER + 1061})
      if (message == pointerMessage) Say("message " + std::to_string(message - WM_USER));
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto* text = static_cast<const WCHAR*>(data->lpData);
      const bool terminated = data->cbData >= 2 && data->cbData % 2 == 0 && text[data->cbData / 2 - 1] == 0;
      char line[64];
      std::snprintf(line, sizeof line, "copydata %#lx %u %d", (unsigned long)data->dwData, data->cbData, terminated);
      Say(line);
    }
    return CMenuWnd::WindowProc(message, wParam, lParam);
  }
};

class HostApp : public CQuarnApp {
 public:
  BOOL InitInstance() override {
    CString text;
    int a = 0, b = 0, c = 0, d = 0;
    GetVersionNumbers(text, &a, &b, &c, &d);
    char line[64];
    std::snprintf(line, sizeof line, "version %d %d %d %d", a, b, c, d);
    Say(line);
    if (!CQuarnApp::InitInstance()) return FALSE;
    Say("ready");
    return TRUE;
  }

 protected:
  CMenuWnd* NewMainWindow() override { return new ReportingMenuWnd; }
};

HostApp theApp;

}  // namespace

int main() {
  PelkoCloseWindowOnTermSignals();
  return AfxWinMain(GetModuleHandleW(nullptr), nullptr, PelkoWinMainCommandLine(), SW_SHOW);
}
