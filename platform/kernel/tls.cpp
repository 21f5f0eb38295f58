// Thread-local storage slots. Each slot has a generation; a value stored under
// an older generation reads as null, so a new slot starts empty on every thread.
#include <array>
#include <mutex>
#include <vector>

#include "base/errors.h"
#include "kernel/threads.h"

namespace {

constexpr DWORD kSlotCount = 1088;

struct Slots {
  std::mutex lock;
  std::array<bool, kSlotCount> used{};
  std::array<uint64_t, kSlotCount> generation{};
};

Slots& TlsSlots() {
  // Allocated once and not destroyed, so threads still running during process exit can use the
  // slots.
  static Slots& slots = *new Slots();
  return slots;
}

struct ThreadValue {
  LPVOID value = nullptr;
  uint64_t generation = 0;
};

std::vector<ThreadValue>& ThreadValues() {
  thread_local std::vector<ThreadValue> values(kSlotCount);
  return values;
}

// Copies the generation out under the lock. The value itself needs none, as it sits in the calling
// thread's own vector.
bool CurrentGeneration(DWORD index, uint64_t& generation) {
  if (index >= kSlotCount) return false;
  Slots& s = TlsSlots();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.used[index]) return false;
  generation = s.generation[index];
  return true;
}

}  // namespace

extern "C" DWORD WINAPI TlsAlloc(void) {
  Slots& s = TlsSlots();
  std::lock_guard<std::mutex> g(s.lock);
  for (DWORD i = 0; i < kSlotCount; ++i) {
    if (!s.used[i]) {
      s.used[i] = true;
      // The first allocation gives generation 1, so it cannot match the 0 of an untouched
      // ThreadValue.
      ++s.generation[i];
      return i;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

extern "C" BOOL WINAPI TlsFree(DWORD index) {
  Slots& s = TlsSlots();
  std::lock_guard<std::mutex> g(s.lock);
  if (index >= kSlotCount || !s.used[index]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Values stay in the threads' vectors. The next TlsAlloc of this slot raises the generation,
  // which makes them read as null.
  s.used[index] = false;
  return TRUE;
}

extern "C" LPVOID WINAPI TlsGetValue(DWORD index) {
  uint64_t generation;
  if (!CurrentGeneration(index, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const ThreadValue& v = ThreadValues()[index];
  // Clears the last error so that a caller can tell a stored null from a failed call.
  SetLastError(ERROR_SUCCESS);
  return v.generation == generation ? v.value : nullptr;
}

extern "C" BOOL WINAPI TlsSetValue(DWORD index, LPVOID value) {
  uint64_t generation;
  if (!CurrentGeneration(index, generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ThreadValues()[index] = ThreadValue{value, generation};
  return TRUE;
}
