// Publishing this process's top-level windows and reading the other processes'.
// One file per process, "<pid>.windows", replaced whole on each change; one
// line per window: handle, thread, class and title (UTF-8, hex-coded).
#include "user/window_directory.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/unicode.h"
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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False when the field is not whole lowercase hex pairs (or "-" for empty).
bool Unhex(const std::string& hex, std::u16string& out) {
  out.clear();
  if (hex == "-") return true;
  if (hex.size() % 2 != 0) return false;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += (char)(high << 4 | low);
  }
  out = PelkoUtf8ToUtf16(bytes);
  return true;
}

template <typename Number>
bool ParseNumber(const std::string& text, int base, Number& out) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, out, base);
  return error == std::errc() && stop == end;
}

// One line of a window list; false when any field does not parse.
bool ParseLine(const std::string& line, PelkoPublishedWindow& w) {
  std::istringstream fields(line);
  std::string hwnd, thread, cls, title, extra;
  if (!(fields >> hwnd >> thread >> cls >> title) || (fields >> extra)) return false;
  uint64_t handle = 0;
  if (!ParseNumber(hwnd, 16, handle) || !ParseNumber(thread, 10, w.threadId)) return false;
  w.hwnd = (HWND)(uintptr_t)handle;
  return Unhex(cls, w.className) && Unhex(title, w.title);
}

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
  return ParseNumber(name.substr(0, dot), 10, pid) && pid > 0 ? pid : 0;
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
      if (!ParseLine(line, w) || PelkoWindowProcess(w.hwnd) != pid) continue;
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
