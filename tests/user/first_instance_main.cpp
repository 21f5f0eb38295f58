// A first player instance for the cross-process tests: holds "Pelko_DARVOLT",
// shows a "Pelko_1Seg" window, answers WM_PING_INSTANCE, writes the file name
// WM_COPYDATA brings to the path given as first argument, then ends.
// With "hang" as second argument it never pumps its queue.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/unicode.h"

namespace {

constexpr UINT WM_PING_INSTANCE = WM_USER + 5000;
constexpr ULONG_PTR COPYDATA_IEPG_FILE = 0x400;
const char* g_output = nullptr;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PING_INSTANCE:
      return 1;
    case WM_COPYDATA: {
      auto* data = (const COPYDATASTRUCT*)lParam;
      if (data->dwData != COPYDATA_IEPG_FILE || data->cbData < 2 || data->cbData % 2 != 0) return FALSE;
      std::u16string name((const WCHAR*)data->lpData, data->cbData / 2 - 1);
      if (FILE* f = std::fopen(g_output, "wb")) {
        const std::string utf8 = PelkoUtf16ToUtf8(name);
        std::fwrite(utf8.data(), 1, utf8.size(), f);
        std::fclose(f);
      }
      PostQuitMessage(0);
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_output = argv[1];
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Pelko_DARVOLT");
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"Pelko_1Seg";
  if (!RegisterClassExW(&wc)) return 4;
  HWND main = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  if (main == nullptr) return 5;
  ShowWindow(main, SW_SHOW);
  if (argc > 2 && std::strcmp(argv[2], "hang") == 0) {
    for (;;) Sleep(1000);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(main);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
