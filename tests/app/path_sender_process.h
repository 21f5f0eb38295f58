// A process of the user's that hands the player paths (PelkoPathSender), its
// standard input and output held by the test.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class PathSender {
 public:
  explicit PathSender(const char* program);
  ~PathSender();
  PathSender(const PathSender&) = delete;
  PathSender& operator=(const PathSender&) = delete;

  bool Started() const { return m_pid > 0 && m_input != nullptr && m_output != nullptr; }
  // Asks for the path to be handed over that many milliseconds from now.
  void Send(int delayMs, const std::u16string& path);
  // The sender's report of the last send, once the player answered it.
  std::string Answer();

 private:
  pid_t m_pid = 0;
  FILE* m_input = nullptr;
  FILE* m_output = nullptr;
};
