// Ends the test program with every thread's stack when an armed step has not
// ended after 20 s of real time: a step that freezes the window's thread
// fails with the stacks that show why, rather than at CTest's time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace app_test {

class StepWatchdog {
 public:
  StepWatchdog();
  ~StepWatchdog();
  StepWatchdog(const StepWatchdog&) = delete;
  StepWatchdog& operator=(const StepWatchdog&) = delete;
  void Arm(const std::string& step);
  void Disarm() { Arm(""); }

 private:
  void Run();

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_step;
  std::chrono::steady_clock::time_point m_deadline;
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace app_test
