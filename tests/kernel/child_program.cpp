// A program for the process tests, started from the program folder as
// "KernelTestChild.exe":
//   exit N                  ends with exit code N
//   sleep                   waits until killed
//   cmdline FILE ...        writes GetCommandLineW to FILE (UTF-8)
//   args FILE ...           writes each argument on a line of its own to FILE
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/unicode.h"
#include "windows.h"

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
    for (;;) pause();
  }
  if (argc >= 3 && std::strcmp(argv[1], "cmdline") == 0) {
    std::ofstream(argv[2], std::ios::binary) << PelkoUtf16ToUtf8(GetCommandLineW());
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "args") == 0) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 0;
  }
  return 99;
}
