// A first player instance for the cross-process tests: holds "Pelko_DARVOLT",
// shows a "Pelko_1Seg" window, answers WM_PING_INSTANCE, writes the file name
// WM_COPYDATA brings to the path given as first argument, then ends.
// Options after it:
//   hang             never pumps its queue
//   descriptors=N    runs with at most N open descriptors
//   memory-margin=M  once its window is up, may map only M MiB more, too
//                    little for another thread; its title then becomes
//                    "Pelko (no room for threads)" (ends with 7 when no
//                    such limit holds)
#include <sys/resource.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

bool LimitDescriptors(rlim_t count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = count;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Whether eight threads can be made at once: more than the stacks of ended
// threads glibc keeps for reuse, so a yes means a new stack could be mapped.
bool ThreadsCanBeMade() {
  std::atomic<bool> release{false};
  std::vector<std::thread> threads;
  bool made = true;
  try {
    for (int i = 0; i < 8; ++i) threads.emplace_back([&release] {
        while (!release) std::this_thread::yield();
      });
  } catch (const std::exception&) {
    made = false;
  }
  release = true;
  for (auto& t : threads) t.join();
  return made;
}

// Leaves `marginMiB` of address space; true once a new thread can no longer be
// made. The size read may hold another thread's passing mapping (a new malloc
// arena reserves twice its size before trimming it, as the message listener's
// does as it starts), leaving room for threads: it is then read again.
bool LimitAddressSpace(rlim_t marginMiB) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::ifstream status("/proc/self/status");
    std::string key;
    rlim_t sizeKiB = 0;
    while (status >> key)
      if (key == "VmSize:" && status >> sizeKiB) break;
    if (sizeKiB == 0) return false;
    rlimit limit{(sizeKiB << 10) + (marginMiB << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
    if (!ThreadsCanBeMade()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_output = argv[1];
  bool hang = false;
  rlim_t memoryMargin = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "hang") hang = true;
    if (option.starts_with("descriptors=") && !LimitDescriptors(std::stoul(option.substr(12)))) return 6;
    if (option.starts_with("memory-margin=")) memoryMargin = std::stoul(option.substr(14));
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Pelko_DARVOLT");
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"Pelko_1Seg";
  if (!RegisterClassExW(&wc)) return 4;
  HWND main = CreateWindowExW(0, u"Pelko_1Seg", u"Pelko", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr);
  if (main == nullptr) return 5;
  ShowWindow(main, SW_SHOW);
  if (memoryMargin > 0) {
    if (!LimitAddressSpace(memoryMargin)) return 7;
    SetWindowTextW(main, u"Pelko (no room for threads)");
  }
  if (hang) {
    for (;;) Sleep(1000);
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(main);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
