// Task memory: the allocator by which COM objects hand memory to callers.
#include <cstdlib>

#include "com/comapi.h"

LPVOID WINAPI CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

LPVOID WINAPI CoTaskMemRealloc(LPVOID block, SIZE_T size) {
  if (size == 0 && block != nullptr) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size == 0 ? 1 : size);
}

void WINAPI CoTaskMemFree(LPVOID block) { std::free(block); }
