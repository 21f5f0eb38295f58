#include "kernel/clock.h"
#include "kernel/clock_origin.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
struct ClockState {
  std::mutex lock;
  double speed = 1.0;
  int64_t realBaseNs = 0;
  int64_t virtualBaseNs = 0;
  int64_t wallOffsetNs = 0;

  ClockState() {
    realBaseNs = SteadyNs();
    virtualBaseNs = realBaseNs;
    const int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
    wallOffsetNs = wall - virtualBaseNs;
    if (const char* env = std::getenv("PELKO_CLOCK_SPEED")) {
      const double s = std::strtod(env, nullptr);
      if (s > 0) speed = s;
    }
    // "speed real virtual wall": a parent's clock at one real moment, taken over whole.
    if (const char* env = std::getenv(kPelkoClockOriginVariable)) {
      double s = 0;
      long long real = 0, virt = 0, wallNow = 0;
      if (std::sscanf(env, "%lf %lld %lld %lld", &s, &real, &virt, &wallNow) == 4 && s > 0) {
        speed = s;
        realBaseNs = real;
        virtualBaseNs = virt;
        wallOffsetNs = wallNow - virt;
      }
    }
  }

  int64_t VirtualAt(int64_t realNs) const {
    return virtualBaseNs + static_cast<int64_t>(static_cast<double>(realNs - realBaseNs) * speed);
  }
  int64_t RealAt(int64_t virtualNs) const {
    return realBaseNs + static_cast<int64_t>(static_cast<double>(virtualNs - virtualBaseNs) / speed);
  }
};

ClockState& Clock() {
  static ClockState& clock = *new ClockState();
  return clock;
}

// The real steady time at which virtual time reaches deadlineNs, cut to one slice.
SteadyClock::time_point RealSliceEnd(int64_t deadlineNs) {
  ClockState& c = Clock();
  int64_t real;
  {
    std::lock_guard<std::mutex> g(c.lock);
    real = c.RealAt(deadlineNs);
  }
  const auto end = SteadyClock::time_point(std::chrono::nanoseconds(real));
  return std::min(end, SteadyClock::now() + kLongestRealSlice);
}

}  // namespace

int64_t PelkoNowNs() {
  ClockState& c = Clock();
  const int64_t real = SteadyNs();
  std::lock_guard<std::mutex> g(c.lock);
  return c.VirtualAt(real);
}

uint64_t PelkoNow() { return static_cast<uint64_t>(PelkoNowNs() / 1000000); }

int64_t PelkoWallClockNs() {
  ClockState& c = Clock();
  const int64_t real = SteadyNs();
  std::lock_guard<std::mutex> g(c.lock);
  return c.VirtualAt(real) + c.wallOffsetNs;
}

double PelkoClockSpeed() {
  ClockState& c = Clock();
  std::lock_guard<std::mutex> g(c.lock);
  return c.speed;
}

void PelkoSetClockSpeed(double speed) {
  if (!(speed > 0)) return;
  ClockState& c = Clock();
  const int64_t real = SteadyNs();
  std::lock_guard<std::mutex> g(c.lock);
  c.virtualBaseNs = c.VirtualAt(real);
  c.realBaseNs = real;
  c.speed = speed;
}

void PelkoSetClockEpoch(int64_t unixMs) {
  ClockState& c = Clock();
  const int64_t real = SteadyNs();
  std::lock_guard<std::mutex> g(c.lock);
  c.wallOffsetNs = unixMs * 1000000 - c.VirtualAt(real);
}

std::string PelkoClockOrigin() {
  ClockState& c = Clock();
  const int64_t real = SteadyNs();
  std::lock_guard<std::mutex> g(c.lock);
  const int64_t virt = c.VirtualAt(real);
  char text[128];
  std::snprintf(text, sizeof text, "%.17g %lld %lld %lld", c.speed, (long long)real, (long long)virt,
                (long long)(virt + c.wallOffsetNs));
  return text;
}

bool PelkoWaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint64_t deadlineMs) {
  const int64_t deadlineNs = static_cast<int64_t>(deadlineMs) * 1000000;
  if (PelkoNowNs() >= deadlineNs) return false;
  cv.wait_until(lock, RealSliceEnd(deadlineNs));
  return PelkoNowNs() < deadlineNs;
}

void PelkoSleep(uint64_t ms) {
  const int64_t deadlineNs = PelkoNowNs() + static_cast<int64_t>(ms) * 1000000;
  while (PelkoNowNs() < deadlineNs) {
    std::this_thread::sleep_until(RealSliceEnd(deadlineNs));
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
