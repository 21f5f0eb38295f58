// Any line parses or is refused without harm; a line that parses, written
// again, parses to the same window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "user/window_list_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  PelkoPublishedWindow first;
  if (!PelkoParseWindowLine(line, first)) return 0;
  PelkoPublishedWindow second;
  const std::string again = PelkoFormatWindowLine(first.hwnd, first.threadId, first.className, first.title);
  if (!PelkoParseWindowLine(again, second)) std::abort();
  if (second.hwnd != first.hwnd || second.threadId != first.threadId || second.className != first.className ||
      second.title != first.title)
    std::abort();
  return 0;
}
