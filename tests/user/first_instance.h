// The first player instance (first_instance_main.cpp) run as a real second
// process; ended with SIGKILL when a test leaves it running.
#pragma once

#include <sys/types.h>
#include <windows.h>

#include <string>
#include <vector>

class FirstInstance {
 public:
  // `options` follow the output file (HOME/unused.txt unless given with
  // `output`); `environment` replaces this process's when not empty; its
  // standard error goes to `errorsPath` when given.
  explicit FirstInstance(std::vector<std::string> options = {}, std::vector<std::string> environment = {},
                         const std::string& errorsPath = "", const std::string& output = "");
  ~FirstInstance();
  FirstInstance(const FirstInstance&) = delete;
  FirstInstance& operator=(const FirstInstance&) = delete;

  pid_t Pid() const { return m_pid; }
  // Its "Pelko_1Seg" window once published (with that title when given);
  // null when it ends first.
  HWND WaitForWindow(const char16_t* title = nullptr) const;
  // Its exit code, or -1 when it has not ended within `ms` or ended by a signal.
  int ExitCodeWithin(int ms);
  void Kill();
  // Resident memory in KiB.
  long ResidentKiB() const;

 private:
  pid_t m_pid = 0;
};

// This process's environment with `name` set to `value` (removed when value is null).
std::vector<std::string> EnvironmentWith(std::vector<std::string> base, const std::string& name, const char* value);
std::vector<std::string> CurrentEnvironment();
