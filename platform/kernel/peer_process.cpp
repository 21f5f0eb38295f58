/*
 * Compares a process's executable and owner with the caller's own through /proc, then signals its
 * pidfd to confirm that the process is still there.
 */
#include "kernel/peer_process.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "kernel/process_object.h"

BOOL PelkoIsPeerInstance(HANDLE process) {
  const auto object = std::dynamic_pointer_cast<PelkoProcessObject>(PelkoLookupHandle(process));
  if (!object || object->pidfd < 0 || object->pid == getpid()) return FALSE;
  const std::string proc = "/proc/" + std::to_string(object->pid);
  struct stat self{}, peer{}, peerDir{};
  // stat follows the exe link, so the file itself is compared, not its name: a copy elsewhere does
  // not match.
  if (stat("/proc/self/exe", &self) != 0 || stat((proc + "/exe").c_str(), &peer) != 0 ||
      stat(proc.c_str(), &peerDir) != 0)
    return FALSE;
  if (peer.st_dev != self.st_dev || peer.st_ino != self.st_ino || peerDir.st_uid != getuid()) return FALSE;
  // Still alive through its pidfd: the pid read above was still this process's.
  return syscall(SYS_pidfd_send_signal, object->pidfd, 0, nullptr, 0) == 0;
}
