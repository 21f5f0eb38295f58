// A stand-in for the player in the record manager's tests: it shows a window
// of the player's class "Pelko_1Seg", notes its start in the file named by
// PELKO_STANDIN_LOG ("<wall clock ms> <pid>" per line) and ends when that
// window is closed.
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "kernel/clock.h"

namespace {

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = PlayerProc;
  wc.lpszClassName = u"Pelko_1Seg";
  if (!RegisterClassExW(&wc)) return 2;
  if (!CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr))
    return 3;
  if (const char* path = std::getenv("PELKO_STANDIN_LOG")) {
    if (FILE* log = std::fopen(path, "a")) {
      std::fprintf(log, "%lld %d\n", (long long)(PelkoWallClockNs() / 1000000), (int)getpid());
      std::fclose(log);
    }
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
