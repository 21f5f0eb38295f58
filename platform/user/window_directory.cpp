// Publishing this process's top-level windows and reading the other processes'.
// One file per process, "<pid>.windows", replaced whole on each change, one
// line per window (window_list_line.h).
#include "user/window_directory.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "display/display_backend.h"
#include "user/remote_messages.h"
#include "user/user_state.h"
#include "user/window_list_line.h"

namespace {

std::string ListPath(pid_t pid) { return PelkoRuntimeFolder() + "/" + std::to_string(pid) + ".windows"; }

void RemoveOwnFiles() {
  if (PelkoRuntimeFolder().empty()) return;
  unlink(ListPath(getpid()).c_str());
  unlink(PelkoProcessSocketPath(getpid()).c_str());
}

bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The process a file of the folder belongs to ("<pid>.windows", "<pid>.sock",
// "<pid>.windows.new"), or 0 for other files.
pid_t OwnerOfFile(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string suffix = dot == std::string::npos ? "" : name.substr(dot);
  if (suffix != ".windows" && suffix != ".sock" && suffix != ".windows.new") return 0;
  pid_t pid = 0;
  const auto [stop, error] = std::from_chars(name.data(), name.data() + dot, pid);
  return error == std::errc() && stop == name.data() + dot && pid > 0 ? pid : 0;
}

// A window list is a few lines: no more than this is read of one.
constexpr size_t kMaxListBytes = 1 << 20;

std::string ReadListFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char chunk[4096];
  while (text.size() < kMaxListBytes) {
    in.read(chunk, sizeof chunk);
    if (in.gcount() <= 0) break;
    text.append(chunk, (size_t)in.gcount());
  }
  return text;
}

}  // namespace

void PelkoPublishTopLevelWindows() {
  PelkoDisplayNoteChange();
  if (PelkoRuntimeFolder().empty()) return;
  // Rewritten only when the list changed (a title set again to what it was
  // changes nothing) or the file is not there (a fork, another folder).
  static std::mutex published;
  static std::string& lastPath = *new std::string();
  static std::string& lastText = *new std::string();
  std::lock_guard<std::mutex> one(published);
  std::ostringstream lines;
  size_t count = 0;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    for (auto& [hwnd, w] : PelkoWindowsLocked()) {
      if ((w->style & WS_CHILD) || w->destroying) continue;
      lines << PelkoFormatWindowLine(hwnd, w->threadId, w->windowClass->name, w->title) << '\n';
      ++count;
    }
  }
  static const bool cleanupRegistered = [] { return std::atexit(RemoveOwnFiles) == 0; }();
  (void)cleanupRegistered;
  // Other processes can only reach the windows listed once the socket listens.
  if (count > 0) PelkoStartMessageListener();
  const std::string path = ListPath(getpid());
  std::string text = lines.str();
  if (path == lastPath && text == lastText && access(path.c_str(), F_OK) == 0) return;
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) return;
  lastPath = path;
  lastText = std::move(text);
}

std::vector<PelkoPublishedWindow> PelkoReadOtherProcessesWindows() {
  std::vector<PelkoPublishedWindow> found;
  const std::string folder = PelkoRuntimeFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const pid_t pid = OwnerOfFile(name);
    if (pid == 0 || pid == getpid()) continue;
    if (!ProcessAlive(pid)) {
      unlink((folder + "/" + name).c_str());  // left by a process that did not end cleanly
      continue;
    }
    if (!name.ends_with(".windows")) continue;
    std::istringstream lines(ReadListFile(folder + "/" + name));
    std::string line;
    while (std::getline(lines, line)) {
      PelkoPublishedWindow w;
      // Damaged lines are skipped; a file may speak only for its own process.
      if (!PelkoParseWindowLine(line, w) || PelkoWindowProcess(w.hwnd) != pid) continue;
      w.pid = pid;
      found.push_back(std::move(w));
    }
  }
  closedir(dir);
  return found;
}

bool PelkoFindRemoteWindow(HWND hwnd, PelkoPublishedWindow& out) {
  for (auto& w : PelkoReadOtherProcessesWindows())
    if (w.hwnd == hwnd) {
      out = w;
      return true;
    }
  return false;
}
