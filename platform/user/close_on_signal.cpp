/*
 * Turns SIGINT and SIGTERM into a WM_CLOSE posted to the registered window, from a detached thread
 * that sits in sigwait.
 */
#include "user/close_on_signal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "user/messages.h"

namespace {

std::atomic<HWND> g_window{nullptr};
std::atomic<bool> g_windowWasSet{false};

sigset_t TermSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void PelkoSetTermSignalWindow(HWND window) {
  // Stored before the window, so whoever sees the window also sees the flag.
  if (window != nullptr) g_windowWasSet.store(true);
  g_window.store(window);
}

PelkoCloseAsked PelkoAskTermSignalWindowToClose() {
  HWND window = g_window.load();
  if (window != nullptr && PostMessageW(window, WM_CLOSE, 0, 0)) return PelkoCloseAsked::kPosted;
  return g_windowWasSet.load() ? PelkoCloseAsked::kClosing : PelkoCloseAsked::kNoWindowYet;
}

void PelkoCloseWindowOnTermSignals() {
  const sigset_t set = TermSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal = 0;
      if (sigwait(&set, &signal) != 0) continue;
      // SIGINT, number 2, exits with 130. A signal during kClosing ends here too, without static
      // destructors.
      if (PelkoAskTermSignalWindowToClose() != PelkoCloseAsked::kPosted) _exit(128 + signal);
    }
  }).detach();
}
