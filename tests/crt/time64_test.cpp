#include <gtest/gtest.h>

#include "crt/crt.h"
#include "kernel/kernel.h"

namespace {

// The tests run with TZ=Asia/Tokyo (UTC+9).
TEST(CrtTime, LocalTimeAndNormalisation) {
  __time64_t zero = 0;
  struct tm* local = _localtime64(&zero);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->tm_hour, 9);
  __time64_t negative = -1;
  EXPECT_EQ(_localtime64(&negative), nullptr);
  struct tm fields = {};
  fields.tm_year = 2025 - 1900;
  fields.tm_mon = 1;
  fields.tm_mday = 30;  // February 30th is March 2nd
  fields.tm_isdst = -1;
  EXPECT_NE(_mktime64(&fields), -1);
  EXPECT_EQ(fields.tm_mon, 2);
  EXPECT_EQ(fields.tm_mday, 2);
  // The layer's clock, not the machine's: FILETIME counts 100 ns steps from 1601.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  double seconds = (double)(((ULONGLONG)now.dwHighDateTime << 32) | now.dwLowDateTime) / 1e7 - 11644473600.0;
  EXPECT_NEAR((double)_time64(nullptr), seconds, 2.0);
}

}  // namespace
