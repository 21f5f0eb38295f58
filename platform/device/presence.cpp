#include "device/presence.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "base/errors.h"
#include "device/tuner_control.h"
#include "device/tuner_protocol.h"
#include "user/devicechange.h"
#include "user/window_directory.h"

namespace {

constexpr const char16_t* kDevicePath = u"\\\\?\\USB#VID_0511&PID_0045#PELKO0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
constexpr auto kWatchInterval = std::chrono::milliseconds(100);

std::string StatePath() { return PelkoRuntimeFolder() + "/tuner-presence"; }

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

// Announces each change of generation after `seen` to this process's registered windows.
void Watch(PelkoTunerPresenceState seen) {
  for (;;) {
    std::this_thread::sleep_for(kWatchInterval);
    const PelkoTunerPresenceState now = PelkoReadTunerPresence();
    if (now.generation == seen.generation) continue;
    seen = now;
    PelkoBroadcastDeviceChange(now.present ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                               pelko_tuner::kUsbDeviceInterface, kDevicePath);
  }
}

}  // namespace

PelkoTunerPresenceState PelkoReadTunerPresence() {
  const std::string folder = PelkoRuntimeFolder();
  if (folder.empty()) return {};
  const int fd = open(StatePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const std::string text = ReadAll(fd);
  close(fd);
  return Parse(text);
}

bool PelkoTunerIsPresent() { return PelkoReadTunerPresence().present; }

bool PelkoTunerSetPresence(bool present, bool announce) {
  const std::string folder = PelkoRuntimeFolder();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Writers take turns on a lock file; readers see the old or the new state whole.
  const int lockFd = open((folder + "/tuner-presence.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) {
    SetLastError(PelkoErrorFromErrno(errno));
    return false;
  }
  flock(lockFd, LOCK_EX);
  PelkoTunerPresenceState state = PelkoReadTunerPresence();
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
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return ok;
}

void PelkoTunerWatchPresence() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  // The state is taken before the thread runs: a change made right after the
  // caller's open must not pass unseen while the thread is still starting.
  std::thread(Watch, PelkoReadTunerPresence()).detach();
}
