// Memory blocks, system information and time conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "windows.h"

namespace {

// Sets TZ for one test and puts it back.
class Zone {
 public:
  explicit Zone(const char* tz) {
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own view of the zone, and tzset makes it read TZ again.
    tzset();
  }
  ~Zone() {
    // old_ stays empty if TZ was not set, and then the variable is removed again.
    if (old_.empty()) unsetenv("TZ");
    else setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

// Leaves wDayOfWeek at 0, so a test that compares whole structures has to fill it in first.
SYSTEMTIME Time(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

// Widened before the shift, because shifting a 32-bit value by 32 is undefined. The result counts
// steps of 100 ns from the start of 1601.
ULONGLONG Ticks(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

}  // namespace

TEST(Memory, MoveableBlocksLockResizeAndFree) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[15], 0);  // zero-initialised
  std::memcpy(p, "pelko", 6);
  // FALSE together with a last error of 0 means that the lock count reached zero, not that the
  // call failed.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);  // the handle stays
  // Locked again because the bytes may have moved when the block grew, even though the handle
  // stayed the same.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_STREQ(reinterpret_cast<char*>(p), "pelko");
  EXPECT_EQ(p[4095], 0);
  EXPECT_EQ(GlobalSize(h), 4096u);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);

  HGLOBAL fixed = GlobalAlloc(GPTR, 8);
  // For a fixed block the handle is the address itself, so locking gives back the same value.
  EXPECT_EQ(GlobalLock(fixed), fixed);
  EXPECT_EQ(LocalSize(fixed), 8u);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  void* heap = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 32);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, heap), 32u);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, heap));
}

TEST(SystemInfo, ReportsWindowsXpAndThisMachine) {
  const DWORD version = GetVersion();
  // The low byte holds the major version and the next byte the minor one, which together read 5.1.
  EXPECT_EQ(LOBYTE(version), 5);
  EXPECT_EQ(HIBYTE(LOWORD(version)), 1);
  OSVERSIONINFOEXW ex{};
  // The size tells the call which structure it was given. A size that fits none, like the 3 below,
  // is refused.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  OSVERSIONINFOW bad{};
  bad.dwOSVersionInfoSize = 3;
  EXPECT_FALSE(GetVersionExW(&bad));
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  EXPECT_EQ(si.dwPageSize, 4096u);
  EXPECT_TRUE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));  // every x86-64 has SSE2
  EXPECT_FALSE(IsProcessorFeaturePresent(PF_3DNOW_INSTRUCTIONS_AVAILABLE));
}

TEST(TimeConversion, SystemTimeAndFileTimeRoundTrip) {
  struct Case {
    SYSTEMTIME time;
    ULONGLONG ticks;
    WORD dayOfWeek;
  };
  // The first entry is tick zero. 1970 lies 11644473600 seconds later, times 10000000 ticks. The
  // 2038 entry is 2^31 seconds after 1970, one past what a signed 32-bit time can hold.
  const Case cases[] = {
      {Time(1601, 1, 1, 0, 0), 0, 1},
      {Time(1970, 1, 1, 0, 0), 116444736000000000ull, 4},
      {Time(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ull, 4},
      {Time(2038, 1, 19, 3, 14, 8), 137919572480000000ull, 2},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    EXPECT_EQ(Ticks(ft), c.ticks) << c.time.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.time.wYear;
    SYSTEMTIME expected = c.time;
    expected.wDayOfWeek = c.dayOfWeek;
    // Comparing raw bytes works because the structure is eight WORDs with no padding between them.
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << c.time.wYear;
  }
  // Each entry breaks one rule: a leap day in a common year, month 13, hour 24, and a date before
  // the first tick.
  for (const SYSTEMTIME& bad : {Time(2023, 2, 29, 0, 0), Time(2024, 13, 1, 0, 0), Time(2024, 1, 1, 24, 0),
                                Time(1600, 12, 31, 0, 0)}) {
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  }
  // The high half decides: b is 2^32 ticks and a is one, although the low half of a is larger.
  FILETIME a{1, 0}, b{0, 1};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(TimeConversion, LocalTimeFollowsTzWithDaylightSaving) {
  struct Case {
    const char* zone;
    SYSTEMTIME utc;
    SYSTEMTIME local;
  };
  // Tokyo crosses into the next year. New York is five hours behind in winter and four in summer.
  // The London pair stands on either side of the change at 01:00 UTC, and Sydney has daylight time
  // in January.
  const Case cases[] = {
      {"Asia/Tokyo", Time(2026, 12, 31, 15, 30), Time(2027, 1, 1, 0, 30)},
      {"America/New_York", Time(2026, 1, 15, 12, 0), Time(2026, 1, 15, 7, 0)},
      {"America/New_York", Time(2026, 7, 15, 12, 0), Time(2026, 7, 15, 8, 0)},
      {"Europe/London", Time(2026, 3, 29, 0, 59), Time(2026, 3, 29, 0, 59)},
      {"Europe/London", Time(2026, 3, 29, 1, 0), Time(2026, 3, 29, 2, 0)},
      {"Australia/Sydney", Time(2026, 1, 15, 0, 0), Time(2026, 1, 15, 11, 0)},
  };
  for (const Case& c : cases) {
    // Lives for one round, so its destructor puts TZ back before the next zone is set.
    Zone zone(c.zone);
    SCOPED_TRACE(c.zone);
    FILETIME utc, local, back;
    SystemTimeToFileTime(&c.utc, &utc);
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wDay, c.local.wDay);
    EXPECT_EQ(st.wHour, c.local.wHour);
    EXPECT_EQ(st.wMinute, c.local.wMinute);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Ticks(back), Ticks(utc));
    // The zone's rules, as GetTimeZoneInformation states them, give the same answer.
    TIME_ZONE_INFORMATION tzi;
    ASSERT_NE(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_INVALID);
    SYSTEMTIME byRules, utcAgain;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &c.utc, &byRules));
    EXPECT_EQ(byRules.wHour, c.local.wHour);
    EXPECT_EQ(byRules.wDay, c.local.wDay);
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&tzi, &byRules, &utcAgain));
    EXPECT_EQ(utcAgain.wHour, c.utc.wHour);
    // Null rules mean the current zone, so the answer must match the one from explicit rules.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &c.utc, &byRules));
    EXPECT_EQ(byRules.wHour, c.local.wHour);
  }
}

TEST(TimeConversion, TimeZoneInformationStatesTheRules) {
  {
    Zone zone("America/New_York");
    TIME_ZONE_INFORMATION tzi;
    const DWORD id = GetTimeZoneInformation(&tzi);
    // Which of the two comes back depends on the day the test runs.
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    // Minutes to add to local time to get UTC: 300 is five hours behind, and with the daylight
    // bias 300 - 60 = 240 is four.
    EXPECT_EQ(tzi.Bias, 300);
    EXPECT_EQ(tzi.DaylightBias, -60);
    // Second Sunday of March at 2:00; first Sunday of November at 2:00.
    EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
    EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
    // In these rules wDay counts weeks within the month, not days: 2 is the second such weekday.
    EXPECT_EQ(tzi.DaylightDate.wDay, 2);
    EXPECT_EQ(tzi.DaylightDate.wHour, 2);
    EXPECT_EQ(tzi.StandardDate.wMonth, 11);
    EXPECT_EQ(tzi.StandardDate.wDay, 1);
    EXPECT_EQ(tzi.StandardDate.wHour, 2);
  }
  Zone zone("Asia/Tokyo");
  TIME_ZONE_INFORMATION tzi;
  EXPECT_EQ(GetTimeZoneInformation(&tzi), (DWORD)TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(tzi.Bias, -540);
  // Month 0 marks a zone without a daylight change. The bias of -540 above is nine hours ahead of
  // UTC.
  EXPECT_EQ(tzi.DaylightDate.wMonth, 0);
}
