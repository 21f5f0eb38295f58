// The one time source: speed-up of sleeps, waits, ticks and the wall clock.
#include <gtest/gtest.h>

#include <chrono>

#include "windows.h"

namespace {

using RealClock = std::chrono::steady_clock;

double RealMs(RealClock::time_point since) {
  return std::chrono::duration<double, std::milli>(RealClock::now() - since).count();
}

// Runs the test body at a clock speed and puts speed 1 back afterwards.
class SpedUpClock : public ::testing::Test {
 protected:
  void SetUp() override { PelkoSetClockSpeed(20); }
  void TearDown() override { PelkoSetClockSpeed(1); }
};

ULONGLONG FileTimeMs(const FILETIME& ft) {
  return ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

}  // namespace

TEST_F(SpedUpClock, SleepTicksAndWallClockAdvanceTogether) {
  const auto real = RealClock::now();
  const ULONGLONG ticks = GetTickCount64();
  const DWORD mmTime = timeGetTime();
  LARGE_INTEGER counter, frequency, counterAfter;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  FILETIME wall, wallAfter;
  GetSystemTimeAsFileTime(&wall);
  SYSTEMTIME local;
  GetLocalTime(&local);

  Sleep(4000);

  QueryPerformanceCounter(&counterAfter);
  GetSystemTimeAsFileTime(&wallAfter);
  SYSTEMTIME localAfter;
  GetLocalTime(&localAfter);
  const ULONGLONG elapsed = GetTickCount64() - ticks;
  const double realMs = RealMs(real);
  // At twenty times the speed, four virtual seconds cost about 200 ms.
  EXPECT_LT(realMs, 3000.0);
  // Every reading moved by the virtual time, none by the real time alone.
  const double mostVirtual = (realMs + 1) * 20;
  EXPECT_GE(elapsed, 4000u);
  EXPECT_LE(elapsed, mostVirtual);
  EXPECT_GE(timeGetTime() - mmTime, 4000u);
  EXPECT_GE((counterAfter.QuadPart - counter.QuadPart) * 1000 / frequency.QuadPart, 4000);
  const ULONGLONG wallElapsed = FileTimeMs(wallAfter) - FileTimeMs(wall);
  EXPECT_GE(wallElapsed, 4000u);
  EXPECT_LE(wallElapsed, mostVirtual);
  FILETIME a, b;
  SystemTimeToFileTime(&local, &a);
  SystemTimeToFileTime(&localAfter, &b);
  EXPECT_GE(FileTimeMs(b) - FileTimeMs(a), 3999u);  // SYSTEMTIME keeps whole ms
  EXPECT_LE(FileTimeMs(b) - FileTimeMs(a), mostVirtual);
}

TEST_F(SpedUpClock, WaitTimeOutsRunOnTheVirtualClock) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const ULONGLONG ticks = GetTickCount64();
  const auto real = RealClock::now();
  EXPECT_EQ(WaitForSingleObject(e, 6000), (DWORD)WAIT_TIMEOUT);
  EXPECT_GE(GetTickCount64() - ticks, 6000u);
  EXPECT_LT(RealMs(real), 4000.0);  // about 300 ms at twenty times the speed
  EXPECT_EQ(WaitForMultipleObjects(1, &e, FALSE, 1000), (DWORD)WAIT_TIMEOUT);
  CloseHandle(e);
}

TEST(Clock, EpochSetsTheWallClock) {
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  // 2026-03-01 00:00:00 UTC
  PelkoSetClockEpoch(1772323200000LL);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, 2026);
  EXPECT_EQ(utc.wMonth, 3);
  EXPECT_EQ(utc.wDay, 1);
  EXPECT_EQ(utc.wHour, 0);
  EXPECT_EQ(local.wHour, 9);
  EXPECT_EQ(local.wDayOfWeek, 0);  // a Sunday
  PelkoSetClockEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count());
}
