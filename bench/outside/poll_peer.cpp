// The polls the player must keep, and nothing else: a capture and a
// demultiplexer thread that each sleep 10 ms at a time until SIGINT or
// SIGTERM ("pelko_poll_peer 1": the demultiplexer's alone, as when a file
// plays). Run beside the player, its processor time is what those polls
// alone cost on this machine at this moment.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

void Poll(const char* name) {
  pthread_setname_np(pthread_self(), name);
  timespec at{};
  while (!g_stop.load(std::memory_order_relaxed)) {
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_nsec += 10'000'000;
    if (at.tv_nsec >= 1'000'000'000) {
      at.tv_nsec -= 1'000'000'000;
      ++at.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool capture = argc < 2 || std::strcmp(argv[1], "1") != 0;
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);  // the polls' threads inherit it
  std::thread capturing;
  if (capture) capturing = std::thread(Poll, "capture");
  std::thread demux(Poll, "demux");
  int signal = 0;
  sigwait(&stopping, &signal);
  g_stop = true;
  if (capturing.joinable()) capturing.join();
  demux.join();
  return 0;
}
