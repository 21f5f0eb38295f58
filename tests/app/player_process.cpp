/*
 * Runs a child program for a test, with its standard output coming back through a pipe and its
 * standard error going to a file in the home folder. The constructor starts the child, NextLine
 * cuts the piped bytes into lines and LinesWithin gathers them until a deadline. m_pid is 0 when
 * the start failed or EndedWithin has collected the child, and m_output is -1 without an open
 * pipe. The destructor kills and reaps while m_pid is positive, then removes the file.
 */
#include "player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {
int g_serial = 0;
}

PlayerProcess::PlayerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& extraEnvironment) {
  m_errorsPath = std::string(std::getenv("HOME")) + "/player-errors-" + std::to_string(getpid()) + "-" +
                 std::to_string(++g_serial) + ".txt";
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment;
  // A variable given here replaces the inherited one: a child reads the first of two.
  auto overridden = [&](const std::string& inherited) {
    // The name keeps its '=', so a given "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=1"
    // alone.
    const std::string name = inherited.substr(0, inherited.find('=') + 1);
    for (const std::string& extra : extraEnvironment)
      if (extra.compare(0, name.size(), name) == 0) return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) environment.emplace_back(*e);
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> argv, envp;
  // These pointers borrow from args and environment, so neither vector may change before the
  // spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 1 does not carry the close-on-exec flag, so it stays open in the
  // program.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, m_errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  // With this copy left open, the read end would not report end of file after the child exits.
  close(pipeEnds[1]);
  m_output = pipeEnds[0];
}

PlayerProcess::~PlayerProcess() {
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  if (m_output >= 0) close(m_output);
  unlink(m_errorsPath.c_str());
}

bool PlayerProcess::NextLine(std::string& line, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered lines come first: one read that brought "a\nb\n" serves two calls, the second
    // without touching the pipe, even with a timeout of 0.
    if (const size_t newline = m_pending.find('\n'); newline != std::string::npos) {
      line = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || m_output < 0) return false;
    pollfd ready{m_output, POLLIN, 0};
    // A poll that timed out or was interrupted goes round again, where the remaining time decides.
    if (poll(&ready, 1, (int)left.count()) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(m_output, buffer, sizeof buffer);
    if (got <= 0) {
      close(m_output);
      m_output = -1;
      return false;
    }
    m_pending.append(buffer, (size_t)got);
  }
}

std::vector<std::string> PlayerProcess::LinesWithin(int timeoutMs) {
  std::vector<std::string> lines;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !NextLine(line, (int)left.count())) return lines;
    lines.push_back(line);
  }
}

bool PlayerProcess::EndedWithin(int timeoutMs, int& status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_pid > 0) {
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // The process id is free for reuse once reaped; 0 keeps Signal and the destructor from
      // hitting another process.
      m_pid = 0;
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool PlayerProcess::Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

std::string PlayerProcess::Errors() const {
  std::ifstream in(m_errorsPath);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PlayerProcess::Signal(int signal) const {
  // A kill with process id 0 would signal the test's own process group.
  if (m_pid > 0) kill(m_pid, signal);
}
