/*
 * Starts the helper program as a child process, finds its window, collects its exit code and ends
 * it. The process id is the shared state: it is positive while the child has not been reaped and 0
 * once it has or when starting failed. Waiting for the window leaves an ended child unreaped, so
 * its exit code can still be fetched afterwards. The environment helpers build lists that the
 * constructor takes.
 */
#include "first_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

FirstInstance::FirstInstance(std::vector<std::string> options, std::vector<std::string> environment,
                             const std::string& errorsPath, const std::string& output) {
  std::vector<std::string> args{USER_FIRST_INSTANCE,
                                output.empty() ? std::string(std::getenv("HOME")) + "/unused.txt" : output};
  args.insert(args.end(), options.begin(), options.end());
  // These point into the strings of `args` and `environment`, so neither may change before the
  // spawn. Both arrays must end in a null.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorsPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns an error number rather than setting errno, so anything but 0 is a failure.
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environment.empty() ? environ : envp.data()) != 0)
    m_pid = 0;
  posix_spawn_file_actions_destroy(&actions);
}

FirstInstance::~FirstInstance() { Kill(); }

HWND FirstInstance::WaitForWindow(const char16_t* title) const {
  // A loaded machine may take long to start it: the bound only ends a hang.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
    HWND w = FindWindowW(u"Pelko_1Seg", title);
    DWORD owner = 0;
    // Another process may own a window of this class, so only one owned by this child counts.
    if (w && GetWindowThreadProcessId(w, &owner) && (pid_t)owner == m_pid) return w;
    siginfo_t ended{};
    // WNOWAIT leaves the exit status for ExitCodeWithin. While the child runs, si_pid stays 0.
    if (waitid(P_PID, m_pid, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == m_pid) break;
    Sleep(10);
  }
  return nullptr;
}

// With 0 ms it still checks once. Pid() tells the -1 results apart: it becomes 0 after death by a
// signal and is kept on a time-out.
int FirstInstance::ExitCodeWithin(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (m_pid > 0) {
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, WNOHANG);
    if (ended == m_pid) {
      m_pid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (ended < 0 || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

void FirstInstance::Kill() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGKILL);
  // Waits for the death to complete, so callers can check at once that its windows are gone.
  waitpid(m_pid, nullptr, 0);
  m_pid = 0;
}

long FirstInstance::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
  std::string key;
  long kib = -1;
  while (status >> key)
    if (key == "VmRSS:" && status >> kib) break;
  return kib;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

std::vector<std::string> EnvironmentWith(std::vector<std::string> base, const std::string& name, const char* value) {
  // Matching up to the "=" keeps longer names: removing "HOME" leaves "HOMEDIR=x" alone.
  std::erase_if(base, [&](const std::string& e) { return e.starts_with(name + "="); });
  if (value != nullptr) base.push_back(name + "=" + value);
  return base;
}
