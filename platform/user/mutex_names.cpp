// Names of mutexes held across the user's processes: every process that has
// the mutex open holds a shared flock on "mutex-<name>.lock" in the runtime
// folder; a process that cannot take it exclusively knows another holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/unicode.h"
#include "kernel/sync.h"
#include "user/window_directory.h"

namespace {

struct NameLock {
  int fd = -1;
  ~NameLock() { close(fd); }
};

std::string FileNameFor(const std::u16string& name) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : PelkoUtf16ToUtf8(name)) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return "mutex-" + hex + ".lock";
}

std::shared_ptr<void> ClaimName(const std::u16string& name, bool& heldElsewhere) {
  heldElsewhere = false;
  const std::string folder = PelkoRuntimeFolder();
  if (folder.empty()) return nullptr;
  // One process at a time tests and takes a name: the exclusive test and the
  // shared hold that follows are two flock calls.
  const int guard = open((folder + "/names.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (guard < 0) return nullptr;
  while (flock(guard, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::shared_ptr<void> claim;
  const int fd = open((folder + "/" + FileNameFor(name)).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    heldElsewhere = flock(fd, LOCK_EX | LOCK_NB) != 0;
    flock(fd, LOCK_SH);
    auto lock = std::make_shared<NameLock>();
    lock->fd = fd;
    claim = lock;
  }
  close(guard);
  return claim;
}

const bool g_claimerSet = (PelkoSetMutexNameClaimer(&ClaimName), true);

}  // namespace
