// The window table and the per-thread queues.
#include "user/user_state.h"

#include <unistd.h>

#include "kernel/threads.h"
#include "kernel/wait.h"

namespace {

struct UserState {
  std::mutex lock;
  std::map<HWND, std::unique_ptr<PelkoWindow>> windows;
  std::map<DWORD, std::unique_ptr<PelkoThreadQueue>> queues;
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
    }
    for (DWORD sender : senders) PelkoWakeQueue(sender);
    if (hadTopLevel) PelkoPublishTopLevelWindows();
  }
};

thread_local QueueOwner t_queueOwner;

}  // namespace

std::mutex& PelkoUserLock() { return State().lock; }

std::map<HWND, std::unique_ptr<PelkoWindow>>& PelkoWindowsLocked() { return State().windows; }

PelkoWindow* PelkoFindWindowLocked(HWND hwnd) {
  auto it = State().windows.find(hwnd);
  return it == State().windows.end() ? nullptr : it->second.get();
}

PelkoThreadQueue* PelkoQueueOfThreadLocked(DWORD threadId) {
  auto it = State().queues.find(threadId);
  return it == State().queues.end() ? nullptr : it->second.get();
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

bool PelkoIsRemoteWindow(HWND hwnd) {
  const pid_t pid = PelkoWindowProcess(hwnd);
  return pid != 0 && pid != getpid();
}

void PelkoWakeQueue(DWORD threadId) { PelkoWakeThread(threadId); }

void PelkoPurgeWindowLocked(HWND hwnd) {
  for (auto& [id, queue] : State().queues) {
    std::erase_if(queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(queue->timers, [hwnd](const PelkoTimer& t) { return t.hwnd == hwnd; });
  }
}
