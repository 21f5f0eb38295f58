/*
 * Runs child processes for the tests by two routes. The X server is forked by hand, because the
 * child has to set its own death signal before exec, and it reports its display number over a
 * pipe. The tools go through Spawn, which hands back the parent's ends of their stdin and stdout.
 * RunTool reaps its child itself, while a pid from StartTool is the caller's to pass to StopTool.
 */
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 15000;

// The pointers lead into the strings of `args`, which must outlive the result unchanged.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Spawns with pipes on stdin and stdout; stderr goes nowhere.
pid_t Spawn(const std::vector<std::string>& args, int& in, int& out) {
  // Close-on-exec keeps the raw pipe ends out of the child; the copies that dup2 makes on 0 and 1
  // lose the flag and stay open.
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return -1;
  if (pipe2(fromChild, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  std::vector<char*> argv = Argv(args);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // If the parent kept fromChild[1], a read of `out` would never reach end of file.
  close(toChild[0]);
  close(fromChild[1]);
  in = toChild[1];
  out = fromChild[0];
  return pid;
}

}  // namespace

XvfbSession::~XvfbSession() = default;

void XvfbSession::End() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

bool XvfbSession::Start(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  // Only the read end closes on exec: Xvfb needs ready[1] open for -displayfd.
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                         "-nolisten", "tcp", "-noreset", "-br"};
  std::vector<char*> argv = Argv(args);
  // The server goes when the test process goes, however it ends: the layer's
  // connections stay open to the last.
  m_pid = fork();
  if (m_pid == 0) {
    // The setting survives exec. Linux ties it to the thread that forked, so that thread must last
    // as long as the server is needed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // With this copy closed, a server that dies early ends the read below at once instead of after
  // the timeout.
  close(ready[1]);
  if (m_pid < 0) {
    close(ready[0]);
    m_failure = "cannot start Xvfb";
    return false;
  }
  // Xvfb writes its display number once it accepts connections. Its root is
  // black (-br) and repainted black wherever a window uncovers it.
  std::string number;
  pollfd fd{ready[0], POLLIN, 0};
  // The timeout runs anew for each byte. "99" and a newline give the display ":99".
  while (poll(&fd, 1, kStartTimeoutMs) > 0) {
    char c;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    m_failure = "Xvfb did not start (is the xvfb package installed?)";
    return false;
  }
  m_display = ":" + number;
  return true;
}

ToolResult RunTool(const std::vector<std::string>& args, const std::string& input) {
  ToolResult result;
  int in = -1, out = -1;
  const pid_t pid = Spawn(args, in, out);
  if (pid < 0) {
    close(in);
    close(out);
    return result;
  }
  // Feeding from a second thread keeps both sides from blocking when the tool fills its output
  // pipe before it has read all its input.
  std::thread feed([in, input] {
    size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(in, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(in);
  });
  char buffer[65536];
  for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  close(out);
  feed.join();
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

pid_t StartTool(const std::vector<std::string>& args, const std::string& input) {
  int in = -1, out = -1;
  const pid_t pid = Spawn(args, in, out);
  if (in >= 0) {
    if (!input.empty()) [[maybe_unused]] ssize_t n = write(in, input.data(), input.size());
    close(in);
  }
  if (out >= 0) close(out);
  return pid;
}

void StopTool(pid_t pid) {
  // Also takes the -1 of a failed StartTool, which kill would read as every process it may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}
