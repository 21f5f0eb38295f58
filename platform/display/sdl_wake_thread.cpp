/*
 * Gathers event types in a set under a mutex for one detached thread to push to SDL; a type asked
 * for again before the thread takes the set is pushed once.
 */
#include "display/sdl_wake_thread.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace pelko::display {

namespace {

struct WakeThread {
  std::mutex mutex;
  std::condition_variable wanted;
  std::set<Uint32> types;  // to push

  WakeThread() {
    std::thread([this] {
      for (;;) {
        std::set<Uint32> now;
        {
          std::unique_lock<std::mutex> hold(mutex);
          wanted.wait(hold, [this] { return !types.empty(); });
          // Taking the whole set lets SDL_PushEvent run without the mutex, so callers do not wait
          // for it.
          now.swap(types);
        }
        for (Uint32 type : now) {
          SDL_Event event{};
          event.type = type;
          SDL_PushEvent(&event);
        }
      }
    }).detach();
  }
};

}  // namespace

void SdlPushFromWakeThread(Uint32 type) {
  static WakeThread* thread = new WakeThread;  // lives as long as the process
  {
    std::lock_guard<std::mutex> hold(thread->mutex);
    thread->types.insert(type);
  }
  thread->wanted.notify_one();
}

}  // namespace pelko::display
