#include "kernel/clock.h"
#include "kernel/clock_origin.h"

#include <errno.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "kernel/timeconv.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A real wait is cut into slices of at most this length, so that a change of
// speed during a long time-out is noticed.
constexpr auto kLongestRealSlice = std::chrono::milliseconds(200);

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

// virtual = virtualBase + (real - realBase) * speed; wall = virtual + wallOffset.
struct ClockBase {
  double speed = 1.0;
  int64_t realBaseNs = 0;
  int64_t virtualBaseNs = 0;
  int64_t wallOffsetNs = 0;

  int64_t VirtualAt(int64_t realNs) const {
    return virtualBaseNs + static_cast<int64_t>(static_cast<double>(realNs - realBaseNs) * speed);
  }
  int64_t RealAt(int64_t virtualNs) const {
    return realBaseNs + static_cast<int64_t>(static_cast<double>(virtualNs - virtualBaseNs) / speed);
  }
};

// Every sleep, wait and tick count reads the clock, while its base changes a
// few times in a run at most: readers take it without a lock, and retry in the
// rare case that a change ran at the same moment (a sequence count, odd while
// a change is under way).
class ClockState {
 public:
  ClockState() {
    ClockBase base;
    base.realBaseNs = SteadyNs();
    base.virtualBaseNs = base.realBaseNs;
    const int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
    base.wallOffsetNs = wall - base.virtualBaseNs;
    if (const char* env = std::getenv("PELKO_CLOCK_SPEED")) {
      const double s = std::strtod(env, nullptr);
      if (s > 0) base.speed = s;
    }
    // "speed real virtual wall": a parent's clock at one real moment, taken over whole.
    if (const char* env = std::getenv(kPelkoClockOriginVariable)) {
      double s = 0;
      long long real = 0, virt = 0, wallNow = 0;
      if (std::sscanf(env, "%lf %lld %lld %lld", &s, &real, &virt, &wallNow) == 4 && s > 0) {
        base.speed = s;
        base.realBaseNs = real;
        base.virtualBaseNs = virt;
        base.wallOffsetNs = wallNow - virt;
      }
    }
    Store(base);
  }

  ClockBase Load() const {
    for (;;) {
      const uint32_t before = m_sequence.load(std::memory_order_acquire);
      ClockBase base;
      base.speed = m_speed.load(std::memory_order_relaxed);
      base.realBaseNs = m_realBaseNs.load(std::memory_order_relaxed);
      base.virtualBaseNs = m_virtualBaseNs.load(std::memory_order_relaxed);
      base.wallOffsetNs = m_wallOffsetNs.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      if ((before & 1) == 0 && m_sequence.load(std::memory_order_relaxed) == before) return base;
    }
  }

  // Changes the base as `change` says, given the real time of the change.
  template <typename Change>
  void Update(Change change) {
    std::lock_guard<std::mutex> g(m_writer);
    ClockBase base = Load();
    change(base, SteadyNs());
    Store(base);
  }

 private:
  void Store(const ClockBase& base) {
    const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_speed.store(base.speed, std::memory_order_relaxed);
    m_realBaseNs.store(base.realBaseNs, std::memory_order_relaxed);
    m_virtualBaseNs.store(base.virtualBaseNs, std::memory_order_relaxed);
    m_wallOffsetNs.store(base.wallOffsetNs, std::memory_order_relaxed);
    m_sequence.store(sequence + 2, std::memory_order_release);
  }

  std::mutex m_writer;
  std::atomic<uint32_t> m_sequence{0};
  std::atomic<double> m_speed{1.0};
  std::atomic<int64_t> m_realBaseNs{0};
  std::atomic<int64_t> m_virtualBaseNs{0};
  std::atomic<int64_t> m_wallOffsetNs{0};
};

ClockState& Clock() {
  static ClockState& clock = *new ClockState();
  return clock;
}

}  // namespace

int64_t PelkoNowNs() {
  const int64_t real = SteadyNs();
  return Clock().Load().VirtualAt(real);
}

uint64_t PelkoNow() { return static_cast<uint64_t>(PelkoNowNs() / 1000000); }

int64_t PelkoWallClockNs() {
  const int64_t real = SteadyNs();
  const ClockBase base = Clock().Load();
  return base.VirtualAt(real) + base.wallOffsetNs;
}

double PelkoClockSpeed() { return Clock().Load().speed; }

void PelkoSetClockSpeed(double speed) {
  if (!(speed > 0)) return;
  Clock().Update([speed](ClockBase& base, int64_t real) {
    base.virtualBaseNs = base.VirtualAt(real);
    base.realBaseNs = real;
    base.speed = speed;
  });
}

void PelkoSetClockEpoch(int64_t unixMs) {
  Clock().Update([unixMs](ClockBase& base, int64_t real) { base.wallOffsetNs = unixMs * 1000000 - base.VirtualAt(real); });
}

std::string PelkoClockOrigin() {
  const int64_t real = SteadyNs();
  const ClockBase base = Clock().Load();
  const int64_t virt = base.VirtualAt(real);
  char text[128];
  std::snprintf(text, sizeof text, "%.17g %lld %lld %lld", base.speed, (long long)real, (long long)virt,
                (long long)(virt + base.wallOffsetNs));
  return text;
}

bool PelkoWaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t deadlineMs) {
  // The check and the slice's end come from one clock read: every timed
  // wait of a poll passes here.
  const int64_t deadlineNs = static_cast<int64_t>(deadlineMs) * 1000000;
  const int64_t real = SteadyNs();
  const ClockBase base = Clock().Load();
  if (base.VirtualAt(real) >= deadlineNs) return false;
  const int64_t sliceEndNs =
      std::min(base.RealAt(deadlineNs), real + std::chrono::nanoseconds(kLongestRealSlice).count());
  cv.wait_until(lock, SteadyClock::time_point(std::chrono::nanoseconds(sliceEndNs)));
  return PelkoNowNs() < deadlineNs;
}

void PelkoSleep(uint64_t ms) {
  // One clock read per sleep: the wake-up is asked for at an absolute real
  // time, and a slice that ran to it under an unchanged base has reached the
  // deadline without reading the clock again. Polls sleep often.
  int64_t real = SteadyNs();
  ClockBase base = Clock().Load();
  const int64_t deadlineNs = base.VirtualAt(real) + static_cast<int64_t>(ms) * 1000000;
  const int64_t longestSliceNs = std::chrono::nanoseconds(kLongestRealSlice).count();
  for (;;) {
    const int64_t wakeNs = base.RealAt(deadlineNs);
    const int64_t sliceEndNs = std::min(wakeNs, real + longestSliceNs);
    const timespec until{static_cast<time_t>(sliceEndNs / 1000000000), static_cast<long>(sliceEndNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    const ClockBase now = Clock().Load();
    const bool unchanged = now.speed == base.speed && now.realBaseNs == base.realBaseNs &&
                           now.virtualBaseNs == base.virtualBaseNs;
    if (unchanged && sliceEndNs == wakeNs && base.VirtualAt(wakeNs) >= deadlineNs) return;
    base = now;
    real = SteadyNs();
    if (base.VirtualAt(real) >= deadlineNs) return;
  }
}

extern "C" void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) PelkoSleep(24ull * 3600 * 1000);
  }
  PelkoSleep(milliseconds);
}

extern "C" DWORD WINAPI SleepEx(DWORD milliseconds, BOOL alertable) {
  Sleep(milliseconds);
  return 0;
}

extern "C" ULONGLONG WINAPI GetTickCount64(void) { return PelkoNow(); }
extern "C" DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(PelkoNow()); }
extern "C" DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(PelkoNow()); }

// The performance counter counts 100 ns units of virtual time.
extern "C" BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  count->QuadPart = PelkoNowNs() / 100;
  return TRUE;
}

extern "C" BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 10000000;
  return TRUE;
}

extern "C" void WINAPI GetSystemTimeAsFileTime(FILETIME* time) {
  if (time == nullptr) return;
  *time = PelkoFileTimeFromUnixNs(PelkoWallClockNs());
}

extern "C" void WINAPI GetSystemTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, time);
}

extern "C" void WINAPI GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, time);
}
