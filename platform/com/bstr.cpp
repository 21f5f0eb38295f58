// BSTR: a 4-byte byte count, the characters, then a NUL character; the
// pointer handed out points at the characters.
#include <cstdlib>

#include "com/oleauto.h"

namespace {

// The byte count sits directly in front of the characters, so this is the distance between the
// malloc block and the BSTR.
constexpr size_t kPrefix = sizeof(DWORD);

// For the text "ab" byteLength is 4: the block takes 4 + 4 + 3 = 11 bytes, the prefix holds 4, and
// the result points at offset 4. A null source gives zeroed data of the same length.
BSTR AllocateBytes(const void* source, UINT byteLength) {
  // Two NUL bytes always follow, so an odd byte count still ends in a NUL character.
  auto* block = static_cast<BYTE*>(std::malloc(kPrefix + size_t{byteLength} + sizeof(OLECHAR) + 1));
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  DWORD count = byteLength;
  std::memcpy(block, &count, kPrefix);
  BYTE* data = block + kPrefix;
  if (source != nullptr) {
    std::memcpy(data, source, byteLength);
  } else {
    std::memset(data, 0, byteLength);
  }
  std::memset(data + byteLength, 0, sizeof(OLECHAR) + 1);
  return reinterpret_cast<BSTR>(data);
}

BYTE* BlockOf(BSTR text) { return reinterpret_cast<BYTE*>(text) - kPrefix; }

}  // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The limit is 0x3FFFFFFF characters, so the byte count computed below cannot wrap around.
  if (length > 0x7FFFFFFFu / sizeof(OLECHAR)) return nullptr;
  return AllocateBytes(text, length * sizeof(OLECHAR));
}

BSTR WINAPI SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  UINT length = 0;
  while (text[length] != 0) ++length;
  return SysAllocStringLen(text, length);
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length) {
  if (length > 0x7FFFFFF0u) return nullptr;
  return AllocateBytes(bytes, length);
}

INT WINAPI SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (target == nullptr) return FALSE;
  BSTR copy = SysAllocString(text);
  // A null copy is a failure only when there was text to copy. The old string is freed after
  // copying, so text may point into it, and a failure leaves it in place.
  if (copy == nullptr && text != nullptr) return FALSE;
  SysFreeString(*target);
  *target = copy;
  return TRUE;
}

void WINAPI SysFreeString(BSTR text) {
  if (text != nullptr) std::free(BlockOf(text));
}

UINT WINAPI SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  DWORD count;
  std::memcpy(&count, BlockOf(text), kPrefix);
  return count;
}

// Rounds down, so 5 bytes count as 2 characters. Embedded NULs count too, because the length comes
// from the prefix.
UINT WINAPI SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }
