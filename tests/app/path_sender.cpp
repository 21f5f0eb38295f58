// Hands paths to the running player's main window from a process of its own,
// as any program of the user may: for each line "<delay ms> <path>" on
// standard input it waits that long, sends the path (UTF-8 there, in the
// layer's form) as WM_COPYDATA with dwData 0, and writes "sent" once the
// player answered, "no window" or "failed <error>" otherwise. The window is
// looked for once, so that a send follows its line at once.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "base/unicode.h"

namespace {

// Longer than any step of a player that does not hang.
constexpr UINT kAnswerTimeoutMs = 30000;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::string line;
  HWND player = nullptr;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    int delayMs = 0;
    std::string path;
    fields >> delayMs;
    std::getline(fields >> std::ws, path);
    if (player == nullptr) player = FindWindowW(u"Pelko_1Seg", nullptr);
    if (player == nullptr) {
      Say("no window");
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    const std::u16string text = PelkoUtf8ToUtf16(path);
    COPYDATASTRUCT data{0, static_cast<DWORD>(text.size() * 2 + 2), const_cast<char16_t*>(text.c_str())};
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, kAnswerTimeoutMs,
                            &answer))
      Say("sent");
    else
      Say("failed " + std::to_string(GetLastError()));
  }
  return 0;
}
