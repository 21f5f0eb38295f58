// The paced file stream releases a file at its byte rate: reads wait for the
// clock, the available size grows with it, and the end of the file or a rate
// of 0 never makes a read wait for ever.
#include <fcntl.h>
#include <unistd.h>

#include "PacedFileStream.h"
#include "kernel/clock.h"
#include "source_fixture.h"

using namespace sf_test;

namespace {

class PacedStream : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ScratchPath("paced.bin");
    const std::string native = Native(path_);
    const int fd = open(native.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kSize; ++i) bytes_.push_back(BYTE(i * 7));
    ASSERT_EQ(write(fd, bytes_.data(), bytes_.size()), ssize_t(kSize));
    close(fd);
    file_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file_, INVALID_HANDLE_VALUE);
    PelkoSetClockSpeed(20);
  }
  void TearDown() override {
    PelkoSetClockSpeed(1);
    CloseHandle(file_);
  }

  static constexpr int kSize = 4000;
  std::u16string path_;
  std::vector<BYTE> bytes_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(PacedStream, ReadsWaitUntilTheRateCoversTheirEnd) {
  const ULONGLONG begun = GetTickCount64();
  CPacedFileStream stream(file_, 10);  // 10 bytes a millisecond
  LONGLONG available = -1;
  EXPECT_EQ(stream.Size(&available), kSize);
  EXPECT_LT(available, 1000);

  std::vector<BYTE> got(1000);
  DWORD read = 0;
  ASSERT_EQ(stream.SetPointer(1000), S_OK);
  ASSERT_EQ(stream.Read(got.data(), 1000, FALSE, &read), S_OK);
  EXPECT_EQ(read, 1000u);
  EXPECT_GE(GetTickCount64() - begun, 200u);  // bytes up to 2000 at 10 a millisecond
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes_.begin() + 1000));
  stream.Size(&available);
  EXPECT_GE(available, 2000);
}

TEST_F(PacedStream, TheEndOfTheFileAndARateOfZeroDoNotWaitForEver) {
  CPacedFileStream stream(file_, 10);
  std::vector<BYTE> got(500);
  DWORD read = 0;
  stream.SetPointer(kSize - 100);
  EXPECT_EQ(stream.Read(got.data(), 500, FALSE, &read), S_FALSE);
  EXPECT_EQ(read, 100u);
  LONGLONG available = 0;
  stream.Size(&available);
  EXPECT_EQ(available, kSize);

  CPacedFileStream stopped(file_, 0);
  EXPECT_EQ(stopped.Read(got.data(), 500, FALSE, &read), E_FAIL);
  CPacedFileStream empty(INVALID_HANDLE_VALUE, 10);
  EXPECT_EQ(empty.Size(&available), 0);
  EXPECT_EQ(available, 0);
  EXPECT_EQ(empty.Read(got.data(), 500, FALSE, &read), E_FAIL);
}

}  // namespace
