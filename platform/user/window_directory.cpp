// Publishing this process's top-level windows and reading the other processes'.
// One file per process, "<pid>.windows", replaced whole on each change; one
// line per window: handle, thread, class and title (UTF-8, hex-coded).
#include "user/window_directory.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/unicode.h"
#include "display/display_backend.h"
#include "user/remote_messages.h"
#include "user/user_state.h"

namespace {

std::string Hex(const std::u16string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : PelkoUtf16ToUtf8(text)) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}

std::u16string Unhex(const std::string& hex) {
  if (hex == "-") return {};
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return PelkoUtf8ToUtf16(bytes);
}

std::string ListPath(pid_t pid) { return PelkoRuntimeFolder() + "/" + std::to_string(pid) + ".windows"; }

void RemoveOwnFiles() {
  if (PelkoRuntimeFolder().empty()) return;
  unlink(ListPath(getpid()).c_str());
  unlink(PelkoProcessSocketPath(getpid()).c_str());
}

bool ProcessAlive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void PelkoPublishTopLevelWindows() {
  PelkoDisplayNoteChange();
  if (PelkoRuntimeFolder().empty()) return;
  std::ostringstream lines;
  size_t count = 0;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    for (auto& [hwnd, w] : PelkoWindowsLocked()) {
      if ((w->style & WS_CHILD) || w->destroying) continue;
      lines << std::hex << (uintptr_t)hwnd << std::dec << ' ' << w->threadId << ' ' << Hex(w->windowClass->name)
            << ' ' << Hex(w->title) << '\n';
      ++count;
    }
  }
  static const bool cleanupRegistered = [] { return std::atexit(RemoveOwnFiles) == 0; }();
  (void)cleanupRegistered;
  // Other processes can only reach the windows listed once the socket listens.
  if (count > 0) PelkoStartMessageListener();
  const std::string path = ListPath(getpid());
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << lines.str();
  }
  std::rename(temp.c_str(), path.c_str());
}

std::vector<PelkoPublishedWindow> PelkoReadOtherProcessesWindows() {
  std::vector<PelkoPublishedWindow> found;
  const std::string folder = PelkoRuntimeFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const size_t dot = name.find(".windows");
    if (dot == std::string::npos || dot + 8 != name.size()) continue;
    const pid_t pid = (pid_t)std::atoi(name.substr(0, dot).c_str());
    if (pid <= 0 || pid == getpid()) continue;
    if (!ProcessAlive(pid)) {
      unlink((folder + "/" + name).c_str());  // left by a process that did not end cleanly
      continue;
    }
    std::ifstream in(folder + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string hwnd, cls, title;
      PelkoPublishedWindow w;
      if (!(fields >> hwnd >> w.threadId >> cls >> title)) continue;
      w.hwnd = (HWND)(uintptr_t)std::stoull(hwnd, nullptr, 16);
      if (PelkoWindowProcess(w.hwnd) != pid) continue;  // a file may speak only for its own process
      w.pid = pid;
      w.className = Unhex(cls);
      w.title = Unhex(title);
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
