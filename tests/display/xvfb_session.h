// An X server of the test's own (Xvfb on a display number it picks itself),
// and the X tools the tests drive it with.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class XvfbSession {
 public:
  XvfbSession() = default;
  ~XvfbSession();
  XvfbSession(const XvfbSession&) = delete;
  XvfbSession& operator=(const XvfbSession&) = delete;

  // Starts the server with one screen of the given size; false (with the
  // reason in Failure()) when Xvfb is missing or does not start. The server
  // ends with the process.
  bool Start(int width, int height);
  // Ends the server now, as a log-out does: its clients lose their connections.
  void End();
  const std::string& Display() const { return m_display; }
  const std::string& Failure() const { return m_failure; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
  std::string m_failure;
};

struct ToolResult {
  int exitCode = -1;
  std::string out;
};

// Runs a program found on PATH with `input` on its standard input and waits.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = "");
// Starts a program that keeps running (xclip serving a selection); its pid.
pid_t StartTool(const std::vector<std::string>& args, const std::string& input = "");
void StopTool(pid_t pid);
