/*
 * One detached thread polls an eventfd together with a duplicate pidfd per watched process. Start
 * and Stop change the shared map under lock_ and write to the eventfd, so the thread leaves poll
 * and rebuilds its list. When a pidfd becomes readable, the thread drops the entry and passes the
 * object, if it still lives, to PelkoProcessEnded.
 */
#include "kernel/process_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

PelkoProcessWatch& PelkoProcessWatch::Instance() {
  // Never destroyed: process objects may end while the process exits.
  static PelkoProcessWatch& watch = *new PelkoProcessWatch();
  return watch;
}

PelkoProcessWatch::PelkoProcessWatch() = default;

bool PelkoProcessWatch::Start(const std::shared_ptr<PelkoProcessObject>& process) {
  std::lock_guard<std::mutex> g(lock_);
  if (!running_) {
    // The eventfd outlives a failed thread start, so a later Start reuses it and tries the thread
    // again.
    if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      errno = EAGAIN;
      return false;
    }
    running_ = true;
  }
  const int fd = fcntl(process->pidfd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  watched_[process.get()] = Watched{process, fd};
  Wake();
  return true;
}

void PelkoProcessWatch::Stop(const PelkoProcessObject* process) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = watched_.find(process);
  if (it == watched_.end()) return;
  // The thread may be polling this descriptor, so it is queued; closing it here could let its
  // number be reused under the poll.
  toClose_.push_back(it->second.fd);
  watched_.erase(it);
  Wake();
}

void PelkoProcessWatch::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void PelkoProcessWatch::Run() {
  std::vector<pollfd> fds;
  std::vector<const PelkoProcessObject*> keys;
  while (true) {
    {
      std::lock_guard<std::mutex> g(lock_);
      for (int fd : toClose_) close(fd);
      toClose_.clear();
      // Slot 0 is the eventfd with a null key, which keeps fds and keys in step; processes begin
      // at index 1.
      fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
      keys.assign(1, nullptr);
      for (const auto& [key, watched] : watched_) {
        fds.push_back(pollfd{watched.fd, POLLIN, 0});
        keys.push_back(key);
      }
    }
    if (poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR
    if (fds[0].revents != 0) {
      uint64_t count;
      [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      std::shared_ptr<PelkoProcessObject> ended;
      {
        std::lock_guard<std::mutex> g(lock_);
        auto it = watched_.find(keys[i]);
        // The same fd tells it is still the watch polled, not a later one
        // of an object at the same address (the old fd is not closed yet).
        if (it == watched_.end() || it->second.fd != fds[i].fd) continue;
        // Null when the object is already being destroyed; its Stop then finds no entry and
        // returns.
        ended = it->second.process.lock();
        toClose_.push_back(it->second.fd);
        watched_.erase(it);
      }
      // Outside the lock: dropping the last reference runs Stop.
      if (ended) PelkoProcessEnded(*ended, 0);
    }
  }
}
