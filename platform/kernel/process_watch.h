// Sees the end of processes this process did not start: one thread polls the
// pidfds of all of them. A process object is watched while it exists, so the
// watch ends with the last handle to it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/process_object.h"

class PelkoProcessWatch {
 public:
  static PelkoProcessWatch& Instance();

  // Watches the process behind process->pidfd until it ends (then it is
  // marked ended) or until Stop. False, with errno set, when no descriptor
  // or thread could be had for it.
  bool Start(const std::shared_ptr<PelkoProcessObject>& process);
  // Ends the watch of a process object being destroyed.
  void Stop(const PelkoProcessObject* process);

 private:
  struct Watched {
    std::weak_ptr<PelkoProcessObject> process;
    int fd;  // the watch's own copy of the pidfd
  };

  PelkoProcessWatch();
  void Run();
  void Wake();

  std::mutex lock_;
  std::map<const PelkoProcessObject*, Watched> watched_;
  std::vector<int> toClose_;  // closed by the watch thread, never under a poll
  int wakeFd_ = -1;
  bool running_ = false;
};
