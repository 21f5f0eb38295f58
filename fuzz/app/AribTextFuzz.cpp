// Any bytes as a programme text: decoded without reading past them, and every
// mark stands inside the decoded text.
#include <cstddef>
#include <cstdint>

#include "AribText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TagMarkList marks;
  const CString text = DecodeAribText(marks, data, (int)size, 0xD2D2D2, 0xFF9F5F);
  if (text.GetLength() > (int)size) __builtin_trap();
  for (const auto& mark : marks) {
    if (mark->position < 0 || mark->position >= text.GetLength()) __builtin_trap();
  }
  return 0;
}
