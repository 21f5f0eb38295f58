// A player program started by a test: its standard output read line by line,
// its standard error kept in a file, its end awaited.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PlayerProcess {
 public:
  // Runs the program with the arguments and the test's environment plus `extraEnvironment`.
  PlayerProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& extraEnvironment = {});
  ~PlayerProcess();
  PlayerProcess(const PlayerProcess&) = delete;
  PlayerProcess& operator=(const PlayerProcess&) = delete;

  pid_t Pid() const { return m_pid; }
  // The next line of standard output; false when none came within the time.
  bool NextLine(std::string& line, int timeoutMs);
  // Lines that come within the time, until then.
  std::vector<std::string> LinesWithin(int timeoutMs);
  // The wait status once the process ended within the time; false while it runs.
  bool EndedWithin(int timeoutMs, int& status);
  bool Running();
  std::string Errors() const;
  void Signal(int signal) const;

 private:
  pid_t m_pid = 0;
  int m_output = -1;
  std::string m_pending;
  std::string m_errorsPath;
};
