/*
 * A thread of its own sleeps until a step is armed, then until that step's deadline. Arm, Disarm
 * and the destructor change the shared state under m_lock and wake the thread to look at it again.
 * An empty step name means that nothing is being timed.
 */
#include "step_watchdog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace app_test {

namespace {
constexpr auto kFrozenAfter = std::chrono::seconds(20);
}

// m_thread is declared last, so the lock, condition and flag exist before Run uses them.
StepWatchdog::StepWatchdog() : m_thread([this] { Run(); }) {}

StepWatchdog::~StepWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_quit = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void StepWatchdog::Arm(const std::string& step) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_step = step;
    m_deadline = std::chrono::steady_clock::now() + kFrozenAfter;
  }
  m_changed.notify_all();
}

void StepWatchdog::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_quit) {
    if (m_step.empty()) {
      m_changed.wait(lock);
      continue;
    }
    m_changed.wait_until(lock, m_deadline);
    // A wake-up before the deadline, such as a new step being armed, starts the wait again with
    // the current deadline.
    if (m_quit || m_step.empty() || std::chrono::steady_clock::now() < m_deadline) continue;
    fprintf(stderr, "watchdog: \"%s\" did not end within %lld s; every thread's stack:\n", m_step.c_str(),
            static_cast<long long>(kFrozenAfter.count()));
    fflush(stderr);
    const std::string gdb = "gdb -p " + std::to_string(getpid()) + " -batch -nx -ex 'thread apply all bt' 1>&2";
    if (std::system(gdb.c_str()) != 0) fprintf(stderr, "watchdog: gdb could not show the stacks\n");
    // _exit runs no destructors or exit handlers, which could wait for the frozen thread.
    _exit(1);
  }
}

}  // namespace app_test
