#include "device/presence.h"

#include <pthread.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/errors.h"
#include "device/tuner_control.h"
#include "device/tuner_protocol.h"
#include "user/devicechange.h"
#include "user/window_directory.h"

namespace {

constexpr const char16_t* kDevicePath = u"\\\\?\\USB#VID_0511&PID_0045#PELKO0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr const char* kStateName = "presence";
// Without inotify the monitor falls back to reading the file on a timer.
constexpr int kFallbackPollMs = 100;

// A folder of its own, so that the watch wakes for the tuner's files only,
// not for every window list and socket the user's processes write beside it.
std::string PresenceFolder() {
  const std::string runtime = PelkoRuntimeFolder();
  if (runtime.empty()) return "";
  const std::string folder = runtime + "/tuner";
  mkdir(folder.c_str(), 0700);
  return folder;
}

std::string StatePath() { return PresenceFolder() + "/" + kStateName; }
std::string LockPath() { return PresenceFolder() + "/presence.lock"; }

PelkoTunerPresenceState Parse(const std::string& text) {
  PelkoTunerPresenceState state;
  char word[16] = {};
  unsigned long long generation = 0;
  if (std::sscanf(text.c_str(), "%15s %llu", word, &generation) >= 1) {
    state.present = std::string(word) != "absent";
    state.generation = generation;
  }
  return state;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[64];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

PelkoTunerPresenceState ReadStateFile() {
  if (PelkoRuntimeFolder().empty()) return {};
  const int fd = open(StatePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const std::string text = ReadAll(fd);
  close(fd);
  return Parse(text);
}

// The state kept in memory. Every writer counts its change in a word that the
// user's processes share through a mapping of the lock file, so a reader sees
// another process's change at once, without a system call while nothing
// changed: the device asks on every control call, a hundred times a second
// and more while streaming. An inotify watch on the state's folder wakes a
// monitor thread that reads the state again and, once asked to, announces
// each new generation to this process's windows.
class PresenceMonitor {
 public:
  static PresenceMonitor& Instance() {
    static PresenceMonitor& monitor = *new PresenceMonitor();  // the thread outlives exit
    return monitor;
  }

  PelkoTunerPresenceState State() {
    std::lock_guard<std::mutex> g(lock_);
    if (changes_ == nullptr) return ReadStateFile();
    const uint64_t changes = changes_->load(std::memory_order_acquire);
    if (changes != changesSeen_) {
      // Read after the count: a change made meanwhile counts again and is read next time.
      state_ = ReadStateFile();
      changesSeen_ = changes;
    }
    return state_;
  }

  // A change made by this process (under the writers' file lock).
  void Store(const PelkoTunerPresenceState& state) {
    if (changes_ != nullptr) changes_->fetch_add(1, std::memory_order_release);
    std::lock_guard<std::mutex> g(lock_);
    state_ = state;
  }

  void Announce() { announce_ = true; }

 private:
  PresenceMonitor() {
    const std::string folder = PresenceFolder();
    if (!folder.empty()) {
      MapChangeCount();
      inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      if (inotify_ >= 0 && inotify_add_watch(inotify_, folder.c_str(),
                                             IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) < 0) {
        close(inotify_);
        inotify_ = -1;
      }
    }
    // The state is taken before the thread runs: a change made right after
    // must not pass unseen while the thread is still starting.
    if (changes_ != nullptr) changesSeen_ = changes_->load(std::memory_order_acquire);
    state_ = ReadStateFile();
    announced_ = state_.generation;
    std::thread([this] { Run(); }).detach();
  }

  // The count lives in the first word of the lock file, grown to a page.
  // Without it every reader reads the state file.
  void MapChangeCount() {
    static_assert(std::atomic<uint64_t>::is_always_lock_free, "the count is shared between processes");
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    if (fstat(fd, &info) == 0 && (static_cast<size_t>(info.st_size) >= size || ftruncate(fd, size) == 0)) {
      void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (at != MAP_FAILED) changes_ = static_cast<std::atomic<uint64_t>*>(at);
    }
    close(fd);
  }

  // Takes the waiting events; true when one was about the state file.
  bool DrainEvents() {
    alignas(inotify_event) char buffer[4096];
    bool touched = false;
    ssize_t got;
    while ((got = read(inotify_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && std::strcmp(event->name, kStateName) == 0) touched = true;
        if (event->mask & IN_IGNORED) touched = true;  // the folder went away
        at += sizeof(inotify_event) + event->len;
      }
    }
    return touched;
  }

  void Run() {
    pthread_setname_np(pthread_self(), "presence");
    for (;;) {
      PelkoTunerPresenceState now;
      if (inotify_ >= 0) {
        pollfd p{inotify_, POLLIN, 0};
        if (poll(&p, 1, -1) <= 0) continue;
        std::lock_guard<std::mutex> g(lock_);
        if (DrainEvents()) state_ = ReadStateFile();
        now = state_;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFallbackPollMs));
        now = ReadStateFile();
      }
      if (now.generation == announced_) continue;
      announced_ = now.generation;
      if (announce_)
        PelkoBroadcastDeviceChange(now.present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                                   pelko_tuner::kUsbDeviceInterface, kDevicePath);
    }
  }

  std::mutex lock_;
  int inotify_ = -1;
  std::atomic<uint64_t>* changes_ = nullptr;  // shared by the user's processes; never unmapped
  uint64_t changesSeen_ = 0;                   // the count state_ was read at
  PelkoTunerPresenceState state_;
  uint64_t announced_ = 0;  // monitor thread only
  std::atomic<bool> announce_{false};
};

}  // namespace

PelkoTunerPresenceState PelkoReadTunerPresence() { return PresenceMonitor::Instance().State(); }

bool PelkoTunerIsPresent() { return PelkoReadTunerPresence().present; }

bool PelkoTunerSetPresence(bool present, bool announce) {
  const std::string folder = PresenceFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Writers take turns on a lock file; readers see the old or the new state whole.
  PresenceMonitor& monitor = PresenceMonitor::Instance();
  const int lockFd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) {
    SetLastError(PelkoErrorFromErrno(errno));
    return false;
  }
  flock(lockFd, LOCK_EX);
  PelkoTunerPresenceState state = ReadStateFile();
  state.present = present;
  if (announce) ++state.generation;
  const std::string text = std::string(present ? "present " : "absent ") + std::to_string(state.generation) + "\n";
  const std::string temp = StatePath() + ".new";
  bool ok = false;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = (close(fd) == 0) && ok && rename(temp.c_str(), StatePath().c_str()) == 0;
  }
  if (!ok) SetLastError(PelkoErrorFromErrno(errno));
  if (ok) monitor.Store(state);
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return ok;
}

void PelkoTunerWatchPresence() { PresenceMonitor::Instance().Announce(); }
