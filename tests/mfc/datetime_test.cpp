/*
 * Checks CTime and CTimeSpan arithmetic and the file status that CFile reports. The time tests
 * compare local calendar fields with UTC seconds, so their expected numbers hold only in the UTC+9
 * zone. The status tests write a small file into a scratch folder and query it both by path and
 * through an open CFile.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx.h"
#include "scratch_folder.h"

namespace {

// Answers false when the call returns normally. Exceptions of other types pass through to the test
// framework.
template <class Call>
bool ThrowsInvalidArgument(Call call) {
  try {
    call();
  } catch (CInvalidArgException* e) {
    e->Delete();
    return true;
  }
  return false;
}

// The tests run with TZ=Asia/Tokyo, the broadcast's zone (UTC+9, no daylight saving).
TEST(CTimeTest, LocalFieldsAndCalendarSeconds) {
  CTime start(2026, 12, 14, 21, 30, 15);
  EXPECT_EQ(start.GetTime(), 1797251415);
  EXPECT_EQ(start.GetYear(), 2026);
  EXPECT_EQ(start.GetHour(), 21);
  // Days count from Sunday as 1.
  EXPECT_EQ(start.GetDayOfWeek(), 2);  // a Monday
  SYSTEMTIME st{};
  ASSERT_TRUE(start.GetAsSystemTime(st));
  EXPECT_EQ(st.wDay, 14);
  EXPECT_EQ(st.wSecond, 15);
  EXPECT_EQ(CTime(st), start);

  // 21:30:15 plus 2:45 is 00:15:15, so the sum crosses midnight into the 15th.
  CTime end = start + CTimeSpan(0, 2, 45, 0);
  EXPECT_EQ(end.GetDay(), 15);
  EXPECT_EQ(end.GetHour(), 0);
  CTimeSpan length = end - start;
  EXPECT_EQ(length.GetTotalMinutes(), 165);
  EXPECT_EQ(length.GetHours(), 2);
  EXPECT_EQ(length.GetMinutes(), 45);
  EXPECT_LT(start, end);

  EXPECT_TRUE(ThrowsInvalidArgument([] { CTime(2026, 13, 1, 0, 0, 0); }));
  EXPECT_TRUE(ThrowsInvalidArgument([] { CTime(1970, 1, 1, 0, 0, 0); }));  // 1969 in UTC
  // Nine o'clock in Tokyo is exactly second 0 in UTC, the earliest time accepted here.
  EXPECT_FALSE(ThrowsInvalidArgument([] { CTime(1970, 1, 1, 9, 0, 0); }));
}

TEST(CFileStatusTest, ReportsSizeTimesAndFullName) {
  ScratchFolder folder("pelko-status");
  folder.Write("f.bin", "12345");
  CString path(PelkoFromNativePath(folder.Native("f.bin")).c_str());
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(path, status));
  EXPECT_EQ(status.m_size, 5u);
  EXPECT_EQ(CString(status.m_szFullName), path);
  EXPECT_FALSE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);
  // The ten minutes of slack allow for clock differences and slow runs.
  EXPECT_NEAR((double)status.m_mtime.GetTime(), (double)time(nullptr), 600.0);
  ASSERT_TRUE(CFile::GetStatus(CString(PelkoFromNativePath(folder.Native()).c_str()), status));
  EXPECT_TRUE(status.m_attribute & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(CFile::GetStatus(path + u"x", status));

  CFile file(path, CFile::modeRead);
  ASSERT_TRUE(file.GetStatus(status));
  EXPECT_EQ(status.m_size, 5u);
  file.Close();
  EXPECT_FALSE(file.GetStatus(status));
}

}  // namespace
