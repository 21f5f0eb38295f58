// Per-thread message queues: posting, sending across threads, and the
// retrieval order of GetMessage/PeekMessage (sent messages are handled first,
// then posted messages, WM_QUIT, WM_PAINT and due timers).
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "kernel/clock.h"
#include "kernel/sync.h"
#include "kernel/thread_waits.h"
#include "kernel/threads.h"
#include "kernel/wait.h"
#include "user/input_queue.h"
#include "user/remote_messages.h"
#include "user/serving_wait.h"
#include "user/non_client.h"
#include "user/user_state.h"
#include "user/usererrors.h"

namespace {

// Sent messages being handled on this thread, innermost last (for ReplyMessage).
thread_local std::vector<std::shared_ptr<PelkoSentMessage>> t_handling;

void Complete(PelkoSentMessage& sent, LRESULT result) {
  DWORD sender;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (sent.done) return;
    sent.done = true;
    sent.result = result;
    sender = sent.senderThread;
  }
  if (sent.onReply) sent.onReply(result);
  PelkoWakeQueue(sender);
}

// Handles every message other threads sent to this thread.
void HandleIncomingSent() {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  for (;;) {
    std::shared_ptr<PelkoSentMessage> sent;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
      ++queue.inSendDepth;
    }
    t_handling.push_back(sent);
    const LRESULT result = PelkoCallWindow(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
    t_handling.pop_back();
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      --queue.inSendDepth;
    }
    Complete(*sent, result);
  }
}

bool InRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

// Lock held.
bool MatchesWindow(HWND msgWindow, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == (HWND)(LONG_PTR)-1) return msgWindow == nullptr;
  for (PelkoWindow* w = PelkoFindWindowLocked(msgWindow); w; w = PelkoFindWindowLocked(w->parent))
    if (w->hwnd == filter) return true;
  return false;
}

// Lock held.
MSG Stamp(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, (DWORD)PelkoNow(), PelkoSystemInputLocked().cursor};
  return m;
}

// Whether a filter lets any input message through.
bool WantsInput(UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  auto overlaps = [&](UINT first, UINT last) { return min <= last && max >= first; };
  return overlaps(WM_KEYFIRST, WM_KEYLAST) || overlaps(WM_MOUSEFIRST, WM_MOUSELAST) ||
         overlaps(WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK);
}

// Lock held: the first input message the filter lets through.
bool TakeInputLocked(PelkoThreadQueue& queue, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  auto& messages = queue.input.messages;
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (!InRange(it->msg.message, min, max) || !MatchesWindow(it->msg.hwnd, filter)) continue;
    *out = it->msg;
    if (remove) {
      PelkoNoteInputReadLocked(queue, *it);
      messages.erase(it);
    }
    queue.lastMessageTime = (LONG)out->time;
    return true;
  }
  return false;
}

// Takes the next message for GetMessage/PeekMessage, or returns false. The
// order: sent messages (handled here), posted messages, input, WM_QUIT,
// WM_PAINT, timers.
bool TakeMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  HandleIncomingSent();
  PelkoPostDueHover();
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::unique_lock<std::mutex> g(PelkoUserLock());
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (!InRange(it->message, min, max) || !MatchesWindow(it->hwnd, filter)) continue;
    *out = *it;
    if (remove) queue.posted.erase(it);
    queue.lastMessageTime = (LONG)out->time;
    return true;
  }
  // Input is routed one event at a time, as it is reached: routing may
  // activate windows and move the focus, which decides where later keys go.
  if (WantsInput(min, max)) {
    for (;;) {
      if (TakeInputLocked(queue, out, filter, min, max, remove)) return true;
      if (queue.input.events.empty()) break;
      g.unlock();
      // What was sent before the event came (a place the desktop gave a
      // window) is handled before it is routed, as at the top.
      HandleIncomingSent();
      PelkoRouteNextInput();
      g.lock();
    }
  }
  if (queue.quitPosted && InRange(WM_QUIT, min, max)) {
    *out = Stamp(nullptr, WM_QUIT, (WPARAM)queue.quitCode, 0);
    if (remove) queue.quitPosted = false;
    return true;
  }
  if (InRange(WM_PAINT, min, max)) {
    std::set<HWND>& toPaint = PelkoWindowsToPaintLocked();
    for (auto it = toPaint.begin(); it != toPaint.end();) {
      const HWND hwnd = *it;
      PelkoWindow* w = PelkoFindWindowLocked(hwnd);
      if (w == nullptr || !w->needsPaint) {
        it = toPaint.erase(it);
        continue;
      }
      ++it;
      if (w->threadId != queue.threadId || !(w->style & WS_VISIBLE) || w->destroying) continue;
      if (!MatchesWindow(hwnd, filter)) continue;
      // A parent waiting to paint goes first: its painting may cover its children.
      HWND first = hwnd;
      for (PelkoWindow* p = PelkoFindWindowLocked(w->parent); p; p = PelkoFindWindowLocked(p->parent))
        if (p->threadId == queue.threadId && p->needsPaint && (p->style & WS_VISIBLE) && !p->destroying &&
            MatchesWindow(p->hwnd, filter))
          first = p->hwnd;
      *out = Stamp(first, WM_PAINT, 0, 0);  // stays until the window validates itself
      return true;
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    const uint64_t now = PelkoNow();
    PelkoTimer* next = nullptr;
    for (auto& t : queue.timers) {
      if (t.due > now || !MatchesWindow(t.hwnd, filter)) continue;
      if (next == nullptr || t.due < next->due || (t.due == next->due && t.order < next->order)) next = &t;
    }
    if (next != nullptr) {
      *out = Stamp(next->hwnd, WM_TIMER, next->id, (LPARAM)next->proc);
      // Stamped with the moment it was found due, the moment the next period
      // counts from, so stamps of one timer lie at least a period apart.
      out->time = static_cast<DWORD>(now);
      if (remove) next->due = now + next->period;
      return true;
    }
  }
  return false;
}

// Virtual milliseconds until the thread's next timer or mouse hover is due
// (INFINITE without one).
DWORD UntilNextTimer() {
  const DWORD hover = PelkoPostDueHover();
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  const uint64_t now = PelkoNow();
  uint64_t wait = hover;
  for (auto& t : queue.timers) wait = std::min<uint64_t>(wait, t.due > now ? t.due - now : 0);
  return (DWORD)wait;
}

DWORD Remaining(uint64_t deadline) {
  if (deadline == UINT64_MAX) return INFINITE;
  const uint64_t now = PelkoNow();
  return now >= deadline ? 0 : (DWORD)std::min<uint64_t>(deadline - now, 0x7FFFFFFF);
}

bool PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD thread;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    PelkoThreadQueue* queue = w ? PelkoQueueOfThreadLocked(w->threadId) : nullptr;
    if (queue == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    queue->posted.push_back(Stamp(hwnd, message, wParam, lParam));
    thread = w->threadId;
  }
  PelkoWakeQueue(thread);
  return true;
}

std::vector<HWND> LocalTopLevelWindows() {
  std::vector<HWND> out;
  std::lock_guard<std::mutex> g(PelkoUserLock());
  for (auto& [hwnd, w] : PelkoWindowsLocked())
    if (!(w->style & WS_CHILD) && !w->destroying) out.push_back(hwnd);
  return out;
}

// A send without time-out to a thread that waits for the sender's end without
// serving sent messages, in a wait nothing else can end, is never answered:
// both threads would wait for good. It ends the program with both threads
// named, so that such a wait shows in the tests rather than as a frozen player.
// A send already answered is not judged: a handler may answer, or return, and
// then wait for the sender's end.
void CatchSendToNonServingWaiter(DWORD target, const PelkoSentMessage& sent) {
  const PelkoNonServingWait wait = PelkoFindNonServingWait(target, GetCurrentThreadId());
  if (!wait.found) return;
  {
    // Looked at after the wait is found: an answer given before the wait began shows here.
    std::lock_guard<std::mutex> g(PelkoUserLock());
    if (sent.done) return;
  }
  char sender[16] = {};
  pthread_getname_np(pthread_self(), sender, sizeof sender);
  fprintf(stderr,
          "pelko: thread %u \"%s\" sends message 0x%04X to thread %u \"%s\", which waits for the sender's end "
          "without serving the messages sent to it; neither would ever go on\n",
          (unsigned)GetCurrentThreadId(), sender, sent.msg.message, (unsigned)target, wait.waiterName);
  fflush(stderr);
  abort();
}

// Sends to a window of this process; false on time-out or a vanished window.
bool SendLocal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout, LRESULT& result,
               std::function<void(LRESULT)> onReply = nullptr) {
  PelkoCurrentQueue();
  auto sent = std::make_shared<PelkoSentMessage>();
  sent->onReply = std::move(onReply);
  DWORD target;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target = w->threadId;
    if (target != GetCurrentThreadId()) {
      PelkoThreadQueue* queue = PelkoQueueOfThreadLocked(target);
      if (queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
      }
      sent->msg = Stamp(hwnd, message, wParam, lParam);
      sent->senderThread = GetCurrentThreadId();
      queue->sent.push_back(sent);
    }
  }
  if (target == GetCurrentThreadId()) {
    result = PelkoCallWindow(hwnd, message, wParam, lParam);
    if (sent->onReply) sent->onReply(result);
    return true;
  }
  PelkoWakeQueue(target);
  const uint64_t deadline = timeout == INFINITE ? UINT64_MAX : PelkoNow() + timeout;
  HANDLE wake = PelkoThreadWakeEvent();
  for (;;) {
    // While it waits, the sender answers what others send to it, so that two
    // threads sending to each other do not lock up.
    if (!(flags & SMTO_BLOCK)) HandleIncomingSent();
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      if (sent->done) {
        result = sent->result;
        return true;
      }
      if (Remaining(deadline) == 0) {
        if (PelkoThreadQueue* queue = PelkoQueueOfThreadLocked(target)) std::erase(queue->sent, sent);
        sent->done = true;  // an answer arriving later is dropped
        SetLastError(ERROR_TIMEOUT);
        return false;
      }
    }
    // Looked at again on every wake while the answer is awaited: a thread
    // that begins such a wait wakes the threads it waits for.
    if (timeout == INFINITE) CatchSendToNonServingWaiter(target, *sent);
    WaitForSingleObject(wake, Remaining(deadline));
  }
}

}  // namespace

bool PelkoHandlingForegroundGrant() { return !t_handling.empty() && t_handling.back()->grantsForeground; }

std::shared_ptr<PelkoSentMessage> PelkoQueueSentMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                        std::function<void(LRESULT)> onReply, bool grantsForeground) {
  auto sent = std::make_shared<PelkoSentMessage>();
  sent->onReply = std::move(onReply);
  sent->grantsForeground = grantsForeground;
  sent->msg = Stamp(hwnd, message, wParam, lParam);
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    PelkoThreadQueue* queue = w != nullptr ? PelkoQueueOfThreadLocked(w->threadId) : nullptr;
    if (queue == nullptr || w->threadId == GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    sent->receiverThread = w->threadId;
    queue->sent.push_back(sent);
  }
  PelkoWakeQueue(sent->receiverThread);
  return sent;
}

void PelkoWithdrawSentMessage(const std::shared_ptr<PelkoSentMessage>& sent) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  if (PelkoThreadQueue* queue = PelkoQueueOfThreadLocked(sent->receiverThread)) std::erase(queue->sent, sent);
  sent->done = true;  // an answer on its way is dropped
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoThreadQueue* queue = PelkoQueueOfThreadLocked(threadId);
    if (queue == nullptr) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return FALSE;
    }
    queue->posted.push_back(Stamp(nullptr, message, wParam, lParam));
  }
  PelkoWakeQueue(threadId);
  return TRUE;
}

extern "C" BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);  // its data lives only as long as a send
    return FALSE;
  }
  if (hwnd == nullptr) {
    PelkoCurrentQueue();
    return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
  }
  if (hwnd == HWND_BROADCAST) {
    for (HWND w : LocalTopLevelWindows()) PostTo(w, message, wParam, lParam);
    return TRUE;
  }
  if (PelkoIsRemoteWindow(hwnd)) return PelkoRemotePost(hwnd, message, wParam, lParam);
  return PostTo(hwnd, message, wParam, lParam);
}

extern "C" LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                              UINT timeout, DWORD_PTR* resultOut) {
  LRESULT result = 0;
  bool ok;
  if (hwnd == HWND_BROADCAST) {
    for (HWND w : LocalTopLevelWindows()) SendLocal(w, message, wParam, lParam, flags, timeout, result);
    ok = true;
  } else if (PelkoIsRemoteWindow(hwnd)) {
    ok = PelkoRemoteSend(hwnd, message, wParam, lParam, timeout, result);
  } else {
    ok = SendLocal(hwnd, message, wParam, lParam, flags, timeout, result);
  }
  if (resultOut) *resultOut = (DWORD_PTR)result;
  return ok ? TRUE : FALSE;
}

extern "C" LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return (LRESULT)result;
}

extern "C" BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Same thread: a direct call; another thread's window gets it queued with
  // no one waiting for the answer.
  if (hwnd != nullptr && hwnd != HWND_BROADCAST && !PelkoIsRemoteWindow(hwnd)) {
    DWORD thread = 0;
    {
      std::lock_guard<std::mutex> g(PelkoUserLock());
      PelkoWindow* w = PelkoFindWindowLocked(hwnd);
      if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      thread = w->threadId;
      if (thread != GetCurrentThreadId()) {
        auto sent = std::make_shared<PelkoSentMessage>();
        sent->msg = Stamp(hwnd, message, wParam, lParam);
        sent->senderThread = 0;
        PelkoQueueOfThreadLocked(thread)->sent.push_back(sent);
      }
    }
    if (thread == GetCurrentThreadId()) {
      PelkoCallWindow(hwnd, message, wParam, lParam);
    } else {
      PelkoWakeQueue(thread);
    }
    return TRUE;
  }
  return PostMessageW(hwnd, message, wParam, lParam);
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TakeMessage(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
}

extern "C" BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (msg == nullptr || (window != nullptr && window != (HWND)(LONG_PTR)-1 && !IsWindow(window))) {
    SetLastError(msg == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  HANDLE wake = PelkoThreadWakeEvent();
  while (!TakeMessage(msg, window, filterMin, filterMax, true)) WaitForSingleObject(wake, UntilNextTimer());
  return msg->message != WM_QUIT;
}

extern "C" BOOL WINAPI WaitMessage(void) {
  MSG msg;
  HANDLE wake = PelkoThreadWakeEvent();
  while (!TakeMessage(&msg, nullptr, 0, 0, false)) WaitForSingleObject(wake, UntilNextTimer());
  return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, (DWORD)PelkoNow());
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(msg->hwnd);
    if (w == nullptr) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
  }
  if (msg->message == WM_PAINT) PelkoPaintFrameIfDue(msg->hwnd);
  return PelkoCallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  queue.quitPosted = true;
  queue.quitCode = exitCode;
}

extern "C" BOOL WINAPI InSendMessage(void) { return !t_handling.empty(); }

extern "C" BOOL WINAPI ReplyMessage(LRESULT result) {
  if (t_handling.empty()) return FALSE;
  Complete(*t_handling.back(), result);
  return TRUE;
}

extern "C" LONG WINAPI GetMessageTime(void) {
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  return queue.lastMessageTime;
}

extern "C" DWORD WINAPI GetQueueStatus(UINT flags) {
  PelkoPostDueHover();
  PelkoThreadQueue& queue = PelkoCurrentQueue();
  std::lock_guard<std::mutex> g(PelkoUserLock());
  DWORD status = PelkoInputStatusLocked(queue);
  if (!queue.posted.empty() || queue.quitPosted) status |= QS_POSTMESSAGE;
  if (!queue.sent.empty()) status |= QS_SENDMESSAGE;
  const uint64_t now = PelkoNow();
  for (auto& t : queue.timers)
    if (t.due <= now) status |= QS_TIMER;
  for (auto& [hwnd, w] : PelkoWindowsLocked())
    if (w->threadId == queue.threadId && w->needsPaint && (w->style & WS_VISIBLE)) status |= QS_PAINT;
  status &= flags;
  return MAKELONG(status, status);
}

extern "C" DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                                  DWORD wakeMask) {
  if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : PelkoNow() + milliseconds;
  std::vector<HANDLE> all(handles, handles + count);
  all.push_back(PelkoThreadWakeEvent());
  for (;;) {
    if (HIWORD(GetQueueStatus(wakeMask)) != 0) return WAIT_OBJECT_0 + count;
    // Timers and mouse hovers wake the wait when due.
    DWORD slice = std::min(Remaining(deadline), (wakeMask & (QS_TIMER | QS_POSTMESSAGE)) ? UntilNextTimer() : INFINITE);
    DWORD r;
    if (waitAll && count > 0) {
      // All the objects, or input: check the objects in short turns with the queue.
      r = WaitForMultipleObjects(count, handles, TRUE, std::min<DWORD>(slice, 10));
      if (r == WAIT_TIMEOUT && WaitForSingleObject(all.back(), 0) == WAIT_OBJECT_0) r = WAIT_OBJECT_0 + count;
    } else {
      r = WaitForMultipleObjects(count + 1, all.data(), FALSE, slice);
    }
    if (r == WAIT_FAILED) return WAIT_FAILED;
    if (r < WAIT_OBJECT_0 + count || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count)) return r;
    if (r == WAIT_TIMEOUT && Remaining(deadline) == 0) return WAIT_TIMEOUT;
  }
}

DWORD PelkoWaitServingSentMessages(DWORD count, const HANDLE* handles, DWORD milliseconds) {
  if (count == 0 || count >= MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  const uint64_t deadline = milliseconds == INFINITE ? UINT64_MAX : PelkoNow() + milliseconds;
  std::vector<HANDLE> all(handles, handles + count);
  all.push_back(PelkoThreadWakeEvent());
  for (;;) {
    HandleIncomingSent();
    // The wake event also rings for posted messages and input, which wait.
    const DWORD r = WaitForMultipleObjects(count + 1, all.data(), FALSE, Remaining(deadline));
    if (r != WAIT_OBJECT_0 + count) return r;
  }
}

extern "C" UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  static std::mutex lock;
  static std::map<std::u16string, UINT>* names = new std::map<std::u16string, UINT>;
  if (name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(lock);
  auto [it, added] = names->emplace(name, (UINT)(0xC000 + names->size()));
  return it->second;
}
