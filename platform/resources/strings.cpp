// String tables: block (id / 16 + 1) holds sixteen counted UTF-16 strings.
#include <cstring>

#include "base/errors.h"
#include "resources/resapi.h"
#include "resources/resource_table.h"

extern "C" int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Ids are grouped by sixteen: id 35 gives block (35 >> 4) + 1 = 3, and its low four bits, 35 &
  // 15 = 3, pick the string at index 3 there.
  const pelko::resources::Entry* block =
      pelko::resources::Find(instance, RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1));
  if (block == nullptr) {
    if (bufferMax > 0) buffer[0] = 0;
    return 0;
  }
  const uint8_t* p = block->data;
  const uint8_t* end = block->data + block->size;
  for (UINT index = 0; index < 16 && p + 2 <= end; ++index) {
    WORD length;
    std::memcpy(&length, p, 2);
    p += 2;
    if (p + length * 2u > end) break;  // truncated block
    if (index == (id & 15)) {
      // A string of length zero is answered like a missing one, with the error set and 0 returned.
      if (length == 0) break;
      // bufferMax 0: answer a read-only pointer to the string itself.
      if (bufferMax == 0) {
        const void* text = p;
        std::memcpy(buffer, &text, sizeof(text));
        return length;
      }
      // bufferMax counts the terminator: with 4, a string of ten units is cut to 3 and the 0 goes
      // into buffer[3].
      const int copied = length < bufferMax - 1 ? length : bufferMax - 1;
      std::memcpy(buffer, p, copied * 2u);
      buffer[copied] = 0;
      return copied;
    }
    p += length * 2u;
  }
  if (bufferMax > 0) buffer[0] = 0;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}
