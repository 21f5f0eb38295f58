// The time-shift ring file on its own: segments by second, records, reads
// that cut records, the full warning, the writer pushing the reader on and a
// file that takes no more.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "TimeShiftRing.h"
#include "crt/wstdio.h"

namespace {

constexpr int64_t kSeg = TimeShiftRing::kSegmentBytes;

// A packet whose bytes all tell its number.
std::vector<BYTE> Packet(int n, int length = 188) { return std::vector<BYTE>(size_t(length), BYTE(n)); }

class TimeShiftRingTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = tmpfile(); }
  void TearDown() override { fclose(file_); }

  bool Write(int n, int second, bool live = true) {
    std::vector<BYTE> p = Packet(n);
    return ring_.Write(file_, p.data(), int(p.size()), live, second).full;
  }
  std::vector<BYTE> FileBytes(int64_t at, size_t count) {
    std::vector<BYTE> bytes(count);
    _fseeki64(file_, at, SEEK_SET);
    bytes.resize(fread(bytes.data(), 1, count, file_));
    return bytes;
  }
  // Writes one record in each of `seconds` new seconds, counting the full warnings.
  int FillSeconds(int firstSecond, int seconds, int& next) {
    int warnings = 0;
    for (int s = 0; s < seconds; ++s) warnings += Write(next++, (firstSecond + s) % 60) ? 1 : 0;
    return warnings;
  }

  FILE* file_ = nullptr;
  TimeShiftRing ring_;
};

TEST_F(TimeShiftRingTest, LiveRecordsShareASegmentOnlyWithinOneSecond) {
  ring_.Start(1);
  EXPECT_EQ(ring_.SegmentCount(), 60);
  // The first live record opens segment 5: segment 4 holds what was moved in at the start.
  Write(1, 10);
  Write(2, 10);
  EXPECT_EQ(ring_.WriterSegment(), 5);
  EXPECT_EQ(ring_.FillLevel(5), 2 * 190);
  Write(3, 11);
  EXPECT_EQ(ring_.WriterSegment(), 6);
  EXPECT_EQ(ring_.FillLevel(6), 190);
  // The record format, and the old segment's rest cleared.
  std::vector<BYTE> head = FileBytes(5 * kSeg, 4);
  EXPECT_EQ(head, (std::vector<BYTE>{188, 0, 1, 1}));
  std::vector<BYTE> rest = FileBytes(5 * kSeg + 380, size_t(kSeg - 380));
  EXPECT_EQ(std::count(rest.begin(), rest.end(), 0), kSeg - 380);
  EXPECT_EQ(FileBytes(6 * kSeg, 3), (std::vector<BYTE>{188, 0, 3}));
  EXPECT_EQ(ring_.Unread(), 3 * 188);
}

TEST_F(TimeShiftRingTest, MovedInRecordsFillSegmentsAndMayBeShort) {
  ring_.Start(2);
  std::vector<BYTE> piece = Packet(7, 40);
  for (int i = 0; i < 2968; ++i) Write(i, 0, false);  // 2968 records of 190 bytes fill 563920
  ring_.Write(file_, piece.data(), int(piece.size()), false, 0);
  EXPECT_EQ(ring_.WriterSegment(), 4);
  EXPECT_EQ(ring_.FillLevel(4), 2968 * 190 + 42);
  Write(1, 0, false);
  EXPECT_EQ(ring_.WriterSegment(), 5);
}

TEST_F(TimeShiftRingTest, ReadsExactCountsAndCutsRecords) {
  ring_.Start(1);
  Write(1, 0);
  Write(2, 0);
  std::vector<BYTE> out(100);
  ASSERT_TRUE(ring_.Read(file_, out.data(), 100));
  EXPECT_EQ(out, Packet(1, 100));
  // The 88 bytes left became a record 100 bytes after the old one's start.
  EXPECT_EQ(ring_.ReadOffset(), 100);
  EXPECT_EQ(FileBytes(5 * kSeg + 100, 2), (std::vector<BYTE>{88, 0}));
  EXPECT_EQ(ring_.Unread(), 376 - 100);

  out.assign(188, 0);
  ASSERT_TRUE(ring_.Read(file_, out.data(), 188));
  std::vector<BYTE> expected = Packet(1, 88);
  std::vector<BYTE> second = Packet(2, 100);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(out, expected);

  // More than is unread: nothing moves.
  const int64_t offset = ring_.ReadOffset();
  EXPECT_FALSE(ring_.Read(file_, out.data(), 89));
  EXPECT_EQ(ring_.ReadOffset(), offset);
  ASSERT_TRUE(ring_.Read(file_, out.data(), 88));
  EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 88), Packet(2, 88));
  EXPECT_EQ(ring_.Unread(), 0);
}

TEST_F(TimeShiftRingTest, ReadsRunAcrossSegmentsAndTheWrap) {
  ring_.Start(1);
  int next = 0;
  FillSeconds(0, 58, next);  // segments 5 to 59, then 0 to 2
  EXPECT_EQ(ring_.WriterSegment(), 2);
  std::vector<BYTE> out(188 * 58);
  ASSERT_TRUE(ring_.Read(file_, out.data(), int64_t(out.size())));
  for (int n = 0; n < 58; ++n) EXPECT_EQ(out[size_t(n) * 188], BYTE(n)) << n;
  EXPECT_EQ(ring_.ReaderSegment(), 2);
}

TEST_F(TimeShiftRingTest, FullWarningComesOnceFourSegmentsBehindTheReader) {
  ring_.Start(1);
  int next = 0;
  // Reader at 4: the writer reaches segment 0 after 56 seconds.
  EXPECT_EQ(FillSeconds(0, 56, next), 0);
  EXPECT_EQ(ring_.WriterSegment(), 0);
  EXPECT_TRUE(Write(next++, 56));
  EXPECT_EQ(FillSeconds(57, 10, next), 0);
}

TEST_F(TimeShiftRingTest, FullWarningAlsoWhenTheReaderIsInTheFirstFourSegments) {
  ring_.Start(1);
  int next = 0;
  int warnings = 0;
  std::vector<BYTE> out(188);
  // A reader that keeps up follows the writer round to segment 1.
  while (!(ring_.WriterSegment() == 1 && ring_.ReaderSegment() == 1)) {
    warnings += Write(next, next % 60) ? 1 : 0;
    ++next;
    ASSERT_TRUE(ring_.Read(file_, out.data(), 188));
  }
  EXPECT_EQ(warnings, 0);
  // Paused there, the reader is warned for when the writer is at segment 57.
  while (ring_.WriterSegment() != 57) {
    warnings += Write(next, next % 60) ? 1 : 0;
    ++next;
  }
  EXPECT_EQ(warnings, 0);
  EXPECT_TRUE(Write(next, next % 60));
}

TEST_F(TimeShiftRingTest, APauseRearmsTheFullWarning) {
  ring_.Start(1);
  int next = 0;
  EXPECT_EQ(FillSeconds(0, 57, next), 1);
  EXPECT_FALSE(Write(next++, 57)) << "once";
  ring_.RearmFull();
  EXPECT_TRUE(Write(next++, 58)) << "still four segments behind or nearer: told again";
  EXPECT_FALSE(Write(next++, 59));
}

// The reader enters a segment by reading into it, the writer's push
// included, and no more segments since the start than the limit: a read
// that would is refused whole, and what may be read is what is readable.
TEST_F(TimeShiftRingTest, ReadsEnterNoMoreSegmentsThanTheLimit) {
  struct Row {
    int line;
    int seconds;        // one packet written in each, from packet 0 in segment 5
    int64_t limit;
    std::vector<int> read;  // the packets 188-byte reads deliver until refused
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, 4, 0, {}},
      {ROW, 4, 2, {0, 1}},
      {ROW, 4, 4, {0, 1, 2, 3}},
      {ROW, 4, 9, {0, 1, 2, 3}},
      // Round the ring: the writer pushed the reader into segment 5, not entered yet.
      {ROW, 60, 0, {}},
      {ROW, 60, 1, {0}},
      {ROW, 60, 3, {0, 1, 2}},
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    ring_.Start(1);
    int next = 0;
    FillSeconds(0, row.seconds, next);
    EXPECT_EQ(ring_.Readable(row.limit), int64_t(row.read.size()) * 188);
    std::vector<int> read;
    std::vector<BYTE> out(188);
    while (ring_.Read(file_, out.data(), 188, row.limit)) read.push_back(out[0]);
    EXPECT_EQ(read, row.read);
    EXPECT_EQ(ring_.Unread(), int64_t(row.seconds - int(row.read.size())) * 188) << "refused whole";
  }
}

TEST_F(TimeShiftRingTest, WriterPushingTheReaderDropsTheOldestSecondWhole) {
  ring_.Start(1);
  int next = 0;
  FillSeconds(0, 2, next);  // packets 0 and 1 in segments 5 and 6
  // Read half of packet 0, then pause while the writer comes all the way round.
  std::vector<BYTE> out(94);
  ASSERT_TRUE(ring_.Read(file_, out.data(), 94));
  FillSeconds(2, 59, next);  // the writer reaches 5 and pushes the reader to 6
  EXPECT_EQ(ring_.ReaderSegment(), 6);
  EXPECT_EQ(ring_.ReadOffset(), 0);
  // What is unread now is exactly packets 1 to 60.
  EXPECT_EQ(ring_.Unread(), 60 * 188);
  out.assign(60 * 188, 0);
  ASSERT_TRUE(ring_.Read(file_, out.data(), int64_t(out.size())));
  for (int n = 1; n <= 60; ++n) EXPECT_EQ(out[size_t(n - 1) * 188], BYTE(n)) << n;
  EXPECT_EQ(ring_.Unread(), 0);
  EXPECT_FALSE(ring_.Read(file_, out.data(), 1));
}

TEST_F(TimeShiftRingTest, LengthsOutsideOneToOneHundredTwentyMinutesStayInTheTable) {
  const struct {
    int minutes;
    int segments;
  } cases[] = {{0, 60}, {-5, 60}, {1, 60}, {120, 7200}, {121, 7200}, {100000, 7200}};
  for (const auto& c : cases) {
    ring_.Start(c.minutes);
    EXPECT_EQ(ring_.SegmentCount(), c.segments) << c.minutes;
    EXPECT_FALSE(Write(1, 0));
  }
}

// What another opener of the file leaves: a record that does not read back
// is passed over to the next whole one, and reading goes on as the writer
// adds more, rather than meeting the same place at every later read.
TEST_F(TimeShiftRingTest, ARecordThatDoesNotReadBackIsPassedOver) {
  constexpr int64_t kSecondRecord = 5 * kSeg + 190;  // packet 2's length field
  constexpr int64_t kFourthRecord = 6 * kSeg + 190;  // packet 4's, in the writer's segment
  struct Row {
    const char* damage;
    int64_t at;                // where the bytes go, or -1: the file is emptied
    std::vector<BYTE> bytes;
    int fifthSecond;           // the second packet 5 is written in, after the first failure
    std::vector<int> read;     // the packets read after packet 1
    int line;
  };
#define ROW(damage, at, bytes, fifthSecond, ...) Row{damage, at, bytes, fifthSecond, __VA_ARGS__, __LINE__}
  const Row rows[] = {
      ROW("a length longer than any record", kSecondRecord, (std::vector<BYTE>{0xFF, 0x7F}), 12, {3, 4, 5}),
      ROW("a zero length", kSecondRecord, (std::vector<BYTE>{0, 0}), 12, {3, 4, 5}),
      ROW("a zero length in the segment being written", kFourthRecord, (std::vector<BYTE>{0, 0}), 11, {2, 3, 5}),
      ROW("the file emptied and written again further on", -1, {}, 12, {5}),
  };
#undef ROW
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.damage) + ", row at line " + std::to_string(row.line));
    fclose(file_);
    file_ = tmpfile();
    ring_.Start(1);
    Write(1, 10);
    Write(2, 10);
    Write(3, 11);
    Write(4, 11);
    std::vector<BYTE> out(188);
    ASSERT_TRUE(ring_.Read(file_, out.data(), 188));
    if (row.at < 0) {
      // Under the stream, as another process would: what it had buffered goes.
      ASSERT_EQ(ftruncate(fileno(file_), 0), 0);
      fflush(file_);
    } else {
      _fseeki64(file_, row.at, SEEK_SET);
      fwrite(row.bytes.data(), 1, row.bytes.size(), file_);
    }
    std::vector<int> read;
    int failures = 0;
    while (ring_.Unread() > 0 && failures == 0) {
      if (ring_.Read(file_, out.data(), 188)) read.push_back(out[0]);
      else ++failures;
    }
    EXPECT_EQ(failures, 1);
    Write(5, row.fifthSecond);
    for (int attempt = 0; attempt < 3 && ring_.Unread() > 0; ++attempt)
      if (ring_.Read(file_, out.data(), 188)) read.push_back(out[0]);
    EXPECT_EQ(read, row.read);
    EXPECT_EQ(ring_.Unread(), 0) << "read on to the end";
  }
}

// A file that takes no more, as a full disk: a file-size limit of this
// process (its signal ignored, so that the write fails instead) or
// /dev/full. The write that fails is told once, with why; what the ring took
// before it still reads, and nothing more goes in until the next start.
TEST_F(TimeShiftRingTest, AWriteTheFileRefusesIsToldOnceAndWhatCameBeforeStillReads) {
  struct Row {
    int line;
    const char* file;  // opened for the ring, or null: a scratch file under the size limit
    int64_t limit;
    std::vector<int> seconds;  // the second packet 1, 2... is written in
    size_t failing;            // the index of the write the file refuses
    DWORD failure;
  };
#define ROW __LINE__
  const Row rows[] = {
      // Packets 1 and 2 fill 380 bytes of segment 5.
      {ROW, nullptr, 5 * kSeg + 380 + 100, {10, 10, 10, 10}, 2, ERROR_WRITE_FAULT},  // a record cut
      {ROW, nullptr, 5 * kSeg + 1000, {10, 10, 11, 11}, 2, ERROR_WRITE_FAULT},  // the old segment's clearing cut
      {ROW, "/dev/full", 0, {10, 10}, 0, ERROR_DISK_FULL},
  };
#undef ROW
  signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    fclose(file_);
    file_ = row.file != nullptr ? fopen(row.file, "r+b") : tmpfile();
    ASSERT_NE(file_, nullptr);
    ring_.Start(1);
    std::vector<DWORD> failures;
    {
      rlimit limited = unlimited;
      if (row.file == nullptr) limited.rlim_cur = rlim_t(row.limit);
      setrlimit(RLIMIT_FSIZE, &limited);
      for (size_t n = 0; n < row.seconds.size(); ++n) {
        const std::vector<BYTE> p = Packet(int(n + 1));
        failures.push_back(ring_.Write(file_, p.data(), int(p.size()), true, row.seconds[n]).failure);
      }
      setrlimit(RLIMIT_FSIZE, &unlimited);
    }
    std::vector<DWORD> expected(row.seconds.size(), ERROR_SUCCESS);
    expected[row.failing] = row.failure;
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(ring_.Unread(), int64_t(row.failing) * 188) << "only the records the file took";
    std::vector<int> read;
    std::vector<BYTE> out(188);
    while (ring_.Read(file_, out.data(), 188)) read.push_back(out[0]);
    std::vector<int> before;
    for (size_t n = 0; n < row.failing; ++n) before.push_back(int(n + 1));
    EXPECT_EQ(read, before);
  }
  // The next start takes a file that has room again.
  fclose(file_);
  file_ = tmpfile();
  ring_.Start(1);
  EXPECT_EQ(ring_.Write(file_, Packet(7).data(), 188, true, 10).failure, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(ring_.Unread(), 188);
}

}  // namespace
