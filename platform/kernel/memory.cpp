// Memory blocks carry a header with their size. A fixed block's handle is its
// address; a moveable block's handle is a record of its own that GlobalLock
// turns into the address and that keeps a lock count.
#include "kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "base/errors.h"

namespace {

constexpr uint32_t kBlockMagic = 0x504B4D42;  // "PKMB"
constexpr DWORD kErrorNotLocked = 158;      // ERROR_NOT_LOCKED

// The alignment rounds the header up to a multiple of 16 bytes, so the data behind it stays
// aligned to 16 as malloc's own result is on 64-bit systems.
struct alignas(16) BlockHeader {
  uint32_t magic;
  size_t size;
};

// The record's address is the handle, so it stays the same when a resize moves the data.
struct MoveableRecord {
  void* data;  // a fixed block
  UINT locks;
};

struct Moveables {
  std::mutex lock;
  // Membership here is what marks a handle as moveable.
  std::unordered_set<MoveableRecord*> records;
};

Moveables& Records() {
  static Moveables& m = *new Moveables();
  return m;
}

// Steps back from the data to its header and checks the mark. The bytes before the pointer must be
// readable, as they are for blocks made by AllocateBlock.
BlockHeader* HeaderOf(const void* data) {
  if (data == nullptr) return nullptr;
  auto* header = reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(data)) - sizeof(BlockHeader));
  return header->magic == kBlockMagic ? header : nullptr;
}

// With a 16-byte header, a request for 100 bytes allocates 116 and returns the address 16 bytes
// in. A request for zero bytes still gives a valid block, since the header is always there.
void* AllocateBlock(SIZE_T bytes, bool zero) {
  auto* header = static_cast<BlockHeader*>(zero ? std::calloc(1, sizeof(BlockHeader) + bytes)
                                                : std::malloc(sizeof(BlockHeader) + bytes));
  if (header == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  header->magic = kBlockMagic;
  header->size = bytes;
  return header + 1;
}

void* ResizeBlock(void* data, SIZE_T bytes, bool zero) {
  BlockHeader* header = HeaderOf(data);
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Read before realloc, which may free the old header.
  const size_t old = header->size;
  auto* grown = static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + bytes));
  // A failed realloc leaves the old block valid, and the caller still owns it.
  if (grown == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  grown->size = bytes;
  // Only the added part is cleared: growing from 100 to 160 bytes zeroes bytes 100 to 159.
  if (zero && bytes > old) std::memset(reinterpret_cast<char*>(grown + 1) + old, 0, bytes - old);
  return grown + 1;
}

// free needs the header's address, as that is what malloc returned. Without a valid header it gets
// null and does nothing.
void FreeBlock(void* data) { std::free(HeaderOf(data)); }

// The moveable record behind a handle, or null for a fixed block.
MoveableRecord* RecordOf(HGLOBAL memory) {
  Moveables& m = Records();
  std::lock_guard<std::mutex> g(m.lock);
  auto* record = static_cast<MoveableRecord*>(memory);
  // Compares the address only and doesn't read through it, so it can be asked about fixed blocks
  // too.
  return m.records.count(record) ? record : nullptr;
}

}  // namespace

extern "C" HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = AllocateBlock(bytes, (flags & GMEM_ZEROINIT) != 0);
  // A fixed block needs no record: its data address is the handle.
  if (data == nullptr || !(flags & GMEM_MOVEABLE)) return data;
  auto* record = new MoveableRecord{data, 0};
  Moveables& m = Records();
  std::lock_guard<std::mutex> g(m.lock);
  m.records.insert(record);
  return record;
}

extern "C" HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  if (MoveableRecord* record = RecordOf(memory)) {
    if (flags & GMEM_MODIFY) return memory;
    void* data = ResizeBlock(record->data, bytes, zero);
    if (data == nullptr) return nullptr;
    // The handle stays valid, but addresses from an earlier GlobalLock may not. On failure above,
    // the record keeps its old data.
    record->data = data;
    return memory;
  }
  if (flags & GMEM_MODIFY) return memory;
  return ResizeBlock(memory, bytes, zero);
}

extern "C" LPVOID WINAPI GlobalLock(HGLOBAL memory) {
  if (MoveableRecord* record = RecordOf(memory)) {
    ++record->locks;
    return record->data;
  }
  if (HeaderOf(memory) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Fixed blocks don't move and keep no lock count.
  return memory;
}

// FALSE alone doesn't mean failure; the last error decides. After two locks, the first unlock
// returns TRUE, the second FALSE with ERROR_SUCCESS and a third FALSE with ERROR_NOT_LOCKED.
extern "C" BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
  MoveableRecord* record = RecordOf(memory);
  if (record == nullptr || record->locks == 0) {
    SetLastError(record ? kErrorNotLocked : ERROR_SUCCESS);
    return FALSE;
  }
  if (--record->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

extern "C" SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
  MoveableRecord* record = RecordOf(memory);
  BlockHeader* header = HeaderOf(record ? record->data : memory);
  if (header == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return header->size;
}

// Null means success; on failure the handle comes back. The lock count isn't consulted.
extern "C" HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  if (MoveableRecord* record = RecordOf(memory)) {
    {
      Moveables& m = Records();
      std::lock_guard<std::mutex> g(m.lock);
      // Taken out of the set before the memory is freed, because a later allocation may get the
      // same address and must not pass for a moveable handle.
      m.records.erase(record);
    }
    FreeBlock(record->data);
    delete record;
    return nullptr;
  }
  if (HeaderOf(memory) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  FreeBlock(memory);
  return nullptr;
}

// The Local functions share blocks and handles with the Global ones, so either family can free
// what the other allocated.
extern "C" HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
extern "C" HLOCAL WINAPI LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) {
  return GlobalReAlloc(memory, bytes, flags);
}
extern "C" LPVOID WINAPI LocalLock(HLOCAL memory) { return GlobalLock(memory); }
extern "C" BOOL WINAPI LocalUnlock(HLOCAL memory) { return GlobalUnlock(memory); }
extern "C" SIZE_T WINAPI LocalSize(HLOCAL memory) { return GlobalSize(memory); }
extern "C" HLOCAL WINAPI LocalFree(HLOCAL memory) { return GlobalFree(memory); }

// The process heap is the C library's allocator with a size header.
extern "C" HANDLE WINAPI GetProcessHeap(void) {
  // Only the address matters, as a stable non-null handle; the Heap functions ignore the handle
  // they are given.
  static char heap;
  return &heap;
}

extern "C" LPVOID WINAPI HeapAlloc(HANDLE, DWORD flags, SIZE_T bytes) {
  return AllocateBlock(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

extern "C" LPVOID WINAPI HeapReAlloc(HANDLE, DWORD flags, LPVOID memory, SIZE_T bytes) {
  return ResizeBlock(memory, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

extern "C" BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID memory) {
  if (memory == nullptr) return TRUE;
  if (HeaderOf(memory) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  FreeBlock(memory);
  return TRUE;
}

extern "C" SIZE_T WINAPI HeapSize(HANDLE, DWORD, LPCVOID memory) {
  BlockHeader* header = HeaderOf(memory);
  // Failure is -1, because zero is a valid block size.
  return header ? header->size : static_cast<SIZE_T>(-1);
}
