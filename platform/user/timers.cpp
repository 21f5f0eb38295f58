// SetTimer/KillTimer: timers live in the queue of the thread that owns their
// window and come out as WM_TIMER once due on the layer's clock.
#include <algorithm>

#include "base/errors.h"
#include "kernel/clock.h"
#include "kernel/threads.h"
#include "user/user_state.h"
#include "user/usererrors.h"

namespace {
uint64_t g_timerOrder = 0;      // user lock
UINT_PTR g_nextThreadTimer = 0x7FFF;  // ids of timers without a window; user lock
}  // namespace

extern "C" UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
  PelkoThreadQueue& own = PelkoCurrentQueue();
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  std::lock_guard<std::mutex> g(PelkoUserLock());
  if (hwnd != nullptr) {
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != own.threadId) {
      SetLastError(ERROR_ACCESS_DENIED);  // a window's timers belong to its own thread
      return 0;
    }
  }
  auto same = std::find_if(own.timers.begin(), own.timers.end(),
                           [&](const PelkoTimer& t) { return t.hwnd == hwnd && t.id == id && id != 0; });
  if (hwnd == nullptr && same == own.timers.end()) id = ++g_nextThreadTimer;
  const uint64_t due = PelkoNow() + elapse;
  if (same != own.timers.end()) {
    same->period = elapse;
    same->due = due;
    same->proc = timerProc;
  } else {
    own.timers.push_back(PelkoTimer{hwnd, id, elapse, due, timerProc, ++g_timerOrder});
  }
  return id == 0 ? 1 : id;
}

extern "C" BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  PelkoThreadQueue& own = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const size_t removed =
      std::erase_if(own.timers, [&](const PelkoTimer& t) { return t.hwnd == hwnd && t.id == id; });
  if (removed == 0) {
    SetLastError(ERROR_TIMER_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}
