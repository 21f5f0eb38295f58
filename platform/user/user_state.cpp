// The window table and the per-thread queues.
#include "user/user_state.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "kernel/threads.h"
#include "kernel/wait.h"

namespace {

struct UserState {
  std::mutex lock;
  std::map<HWND, std::unique_ptr<PelkoWindow>> windows;
  std::set<HWND> windowsToPaint;
  std::map<DWORD, std::unique_ptr<PelkoThreadQueue>> queues;
  std::vector<HWND> topLevelOrder;
};

// Never destroyed: threads and static destructors of other modules may still
// reach for windows while the process ends.
UserState& State() {
  static UserState* state = new UserState;
  return *state;
}

// Ends the thread's queue with the thread: its windows go away without
// messages, and senders still waiting on it get 0.
struct QueueOwner {
  DWORD threadId = 0;
  ~QueueOwner() {
    if (threadId == 0) return;
    std::vector<DWORD> senders;
    bool hadTopLevel = false;
    {
      std::lock_guard<std::mutex> g(State().lock);
      auto it = State().queues.find(threadId);
      if (it != State().queues.end()) {
        for (auto& sent : it->second->sent) {
          sent->done = true;
          senders.push_back(sent->senderThread);
        }
        State().queues.erase(it);
      }
      auto& windows = State().windows;
      for (auto w = windows.begin(); w != windows.end();) {
        if (w->second->threadId == threadId) {
          if (w->second->parent == nullptr) hadTopLevel = true;
          if (w->second->windowClass) --w->second->windowClass->windowCount;
          w = windows.erase(w);
        } else {
          ++w;
        }
      }
      for (auto& [hwnd, window] : windows) std::erase_if(window->children, [](HWND child) {
          return State().windows.find(child) == State().windows.end();
        });
      std::erase_if(State().topLevelOrder,
                    [](HWND hwnd) { return State().windows.find(hwnd) == State().windows.end(); });
    }
    for (DWORD sender : senders) PelkoWakeQueue(sender);
    if (hadTopLevel) PelkoPublishTopLevelWindows();
  }
};

thread_local QueueOwner t_queueOwner;

}  // namespace

std::mutex& PelkoUserLock() { return State().lock; }

std::map<HWND, std::unique_ptr<PelkoWindow>>& PelkoWindowsLocked() { return State().windows; }

void PelkoMarkNeedsPaintLocked(PelkoWindow& w) {
  w.needsPaint = true;
  State().windowsToPaint.insert(w.hwnd);
}

std::set<HWND>& PelkoWindowsToPaintLocked() { return State().windowsToPaint; }

PelkoWindow* PelkoFindWindowLocked(HWND hwnd) {
  auto it = State().windows.find(hwnd);
  return it == State().windows.end() ? nullptr : it->second.get();
}

PelkoThreadQueue* PelkoQueueOfThreadLocked(DWORD threadId) {
  auto it = State().queues.find(threadId);
  return it == State().queues.end() ? nullptr : it->second.get();
}

std::map<DWORD, std::unique_ptr<PelkoThreadQueue>>& PelkoQueuesLocked() { return State().queues; }

std::vector<HWND>& PelkoTopLevelOrderLocked() { return State().topLevelOrder; }

namespace {

// Whether `window` belongs to `owner`, at any depth.
bool OwnedByLocked(const PelkoWindow* window, HWND owner) {
  for (const PelkoWindow* w = window; w != nullptr && w->owner != nullptr; w = PelkoFindWindowLocked(w->owner))
    if (w->owner == owner) return true;
  return false;
}

// The windows a window owns share its topmost state, as on the platform: made
// topmost, they are too; made non-topmost, they are no longer.
void ShareTopmostLocked(const std::vector<HWND>& order, const PelkoWindow& owner) {
  for (HWND h : order) {
    PelkoWindow* w = PelkoFindWindowLocked(h);
    if (w == nullptr || !OwnedByLocked(w, owner.hwnd)) continue;
    w->exStyle = (w->exStyle & ~WS_EX_TOPMOST) | (owner.exStyle & WS_EX_TOPMOST);
  }
}

// The windows `owner` owns come along with it, right in front of it, in the
// order they had.
void BringOwnedAlongLocked(std::vector<HWND>& order, HWND owner) {
  std::vector<HWND> owned;
  for (HWND h : order)
    if (const PelkoWindow* w = PelkoFindWindowLocked(h); w != nullptr && OwnedByLocked(w, owner)) owned.push_back(h);
  if (owned.empty()) return;
  std::erase_if(order, [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); });
  order.insert(std::find(order.begin(), order.end(), owner), owned.begin(), owned.end());
}

// A window stays in front of the window it belongs to, whatever moved it: each found behind its owner comes right in front of it, those of one
// owner in the order they had.
void KeepOwnedInFrontLocked(std::vector<HWND>& order) {
  for (size_t moves = 0; moves <= order.size() * order.size(); ++moves) {
    auto behind = order.end(), owner = order.end();
    for (auto it = order.begin(); it != order.end() && behind == order.end(); ++it) {
      const PelkoWindow* w = PelkoFindWindowLocked(*it);
      if (w == nullptr || w->owner == nullptr) continue;
      if (auto found = std::find(order.begin(), it, w->owner); found != it) {
        behind = it;
        owner = found;
      }
    }
    if (behind == order.end()) return;
    const HWND moved = *behind;
    const auto at = owner - order.begin();
    order.erase(behind);
    order.insert(order.begin() + at, moved);
  }
}

}  // namespace

void PelkoPlaceTopLevelLocked(HWND hwnd, HWND insertAfter) {
  std::vector<HWND>& order = State().topLevelOrder;
  std::erase(order, hwnd);
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr || w->parent != nullptr) return;
  if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) w->exStyle &= ~WS_EX_TOPMOST;
  const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
  // Topmost windows stay in front of all others.
  const auto bandEnd = std::find_if(order.begin(), order.end(), [](HWND h) {
    PelkoWindow* other = PelkoFindWindowLocked(h);
    return other == nullptr || !(other->exStyle & WS_EX_TOPMOST);
  });
  auto at = topmost ? order.begin() : bandEnd;
  if (insertAfter == HWND_BOTTOM) {
    at = order.end();
  } else if (insertAfter != HWND_TOP && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    auto found = std::find(order.begin(), order.end(), insertAfter);
    if (found != order.end()) at = found + 1;
    if (topmost && at > bandEnd) at = bandEnd;
    if (!topmost && at < bandEnd) at = bandEnd;
  }
  order.insert(at, hwnd);
  if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM)
    ShareTopmostLocked(order, *w);
  BringOwnedAlongLocked(order, hwnd);
  KeepOwnedInFrontLocked(order);
}

PelkoThreadQueue& PelkoCurrentQueue() {
  const DWORD id = GetCurrentThreadId();
  if (t_queueOwner.threadId == 0) {
    // The wake event must exist before anyone can post to this thread.
    PelkoThreadWakeEvent();
    auto queue = std::make_unique<PelkoThreadQueue>();
    queue->threadId = id;
    std::lock_guard<std::mutex> g(State().lock);
    State().queues[id] = std::move(queue);
    t_queueOwner.threadId = id;
  }
  std::lock_guard<std::mutex> g(State().lock);
  return *State().queues[id];
}

pid_t PelkoWindowProcess(HWND hwnd) { return (pid_t)((uintptr_t)hwnd >> 32); }

namespace {

// getpid() is a system call, and every IsWindow asks it: the answer is kept,
// and taken again in a forked child.
std::atomic<pid_t> g_thisProcess{0};

pid_t ThisProcess() {
  pid_t pid = g_thisProcess.load(std::memory_order_relaxed);
  if (pid != 0) return pid;
  static const bool watchingForks = [] { return pthread_atfork(nullptr, nullptr, [] { g_thisProcess = 0; }) == 0; }();
  (void)watchingForks;
  pid = getpid();
  g_thisProcess.store(pid, std::memory_order_relaxed);
  return pid;
}

}  // namespace

bool PelkoIsRemoteWindow(HWND hwnd) {
  const pid_t pid = PelkoWindowProcess(hwnd);
  return pid != 0 && pid != ThisProcess();
}

void PelkoWakeQueue(DWORD threadId) { PelkoWakeThread(threadId); }

void PelkoPurgeWindowLocked(HWND hwnd) {
  for (auto& [id, queue] : State().queues) {
    std::erase_if(queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(queue->timers, [hwnd](const PelkoTimer& t) { return t.hwnd == hwnd; });
    std::erase_if(queue->input.messages, [hwnd](const PelkoInputMessage& m) { return m.msg.hwnd == hwnd; });
  }
}
