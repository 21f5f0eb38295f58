// A time-shift ring that can no longer be written (a full disk): the graph
// hears of it once, with why; what the ring took before plays on as the
// broadcast, unbroken; nothing more goes in, and the stop of time-shift gives
// the air again. The full disk is a file-size limit in a child process of
// this program, with SIGXFSZ ignored so that writes fail instead.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "source_fixture.h"

using namespace sf_test;

namespace {

// Segments 4 to 8 of the ring whole and a few records of segment 9: three
// seconds and more of the broadcast.
constexpr long kLimitBytes = 9 * 564000 + 1000;
constexpr int64_t kPacketsPerSecond = 270;
constexpr const char* kChildVariable = "PELKO_RING_SIZE_LIMIT";

}  // namespace

// The child's part: time-shifts against the limit until the graph is told.
TEST_F(SourceFilterTest, RingWriteFailureChild) {
  const char* limit = std::getenv(kChildVariable);
  if (limit == nullptr) GTEST_SKIP() << "run by AFullDiskEndsWhatTheRingTakesAndTellsTheGraphOnce";
  PelkoSetClockSpeed(4.0);
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  ASSERT_TRUE(graph.Connect());
  std::vector<BYTE> live;
  ASSERT_TRUE(graph.ReadLive(size_t(kRead) * 20, live));
  // Limited once the tuner's own shared files are made.
  signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  rlimit size = unlimited;
  size.rlim_cur = rlim_t(std::atol(limit));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
  const std::u16string ring = ScratchPath("ring-full-" + std::to_string(getpid()) + ".tmp");
  ASSERT_EQ(graph.Tuner()->StartTimeShift(ring.c_str(), 1), S_OK);
  LONG_PTR p1 = -1, p2 = -1;
  ASSERT_TRUE(graph.WaitForEvent(EC_TIMESHIFT_WRITE_FAILED, 30000, &p1, &p2));
  EXPECT_EQ(p1, LONG_PTR(ERROR_WRITE_FAULT)) << "a file that may grow no more";
  EXPECT_EQ(p2, 0);
  EXPECT_FALSE(graph.WaitForEvent(EC_TIMESHIFT_WRITE_FAILED, 1500)) << "told once";

  // What the ring took reads on from the pause, then the reads find nothing more.
  std::vector<BYTE> shifted;
  while (graph.ReadLive(kRead, shifted, 2500)) {
  }
  ASSERT_GT(shifted.size(), size_t(2 * kPacketsPerSecond * kPacket)) << "two seconds of the broadcast at least";
  const Broadcast broadcast;
  const int64_t first = broadcast.Locate(shifted);
  ASSERT_GE(first, 0);
  EXPECT_EQ(broadcast.Matching(shifted, 0, first), shifted.size() / kPacket) << "one unbroken run";
  EXPECT_EQ(graph.Tuner()->IsTimeShifting(), S_OK) << "the player ends it";

  setrlimit(RLIMIT_FSIZE, &unlimited);
  EXPECT_EQ(graph.Tuner()->StopTimeShift(), S_OK);
  EXPECT_FALSE(std::filesystem::exists(Native(ring))) << "the ring deleted at the stop";
  std::vector<BYTE> air;
  ASSERT_TRUE(graph.ReadLive(size_t(kRead) * 20, air)) << "live again";
  const int64_t now = broadcast.Locate(air);
  ASSERT_GE(now, 0);
  EXPECT_LT(broadcast.BehindTheAirNs(now + int64_t(air.size() / kPacket)), 2000000000LL) << "at the air";
}

TEST_F(SourceFilterTest, AFullDiskEndsWhatTheRingTakesAndTellsTheGraphOnce) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  int status = -1;
  const std::string out = RunCommand(std::string(kChildVariable) + "=" + std::to_string(kLimitBytes) + " " + self +
                                         " --gtest_filter=SourceFilterTest.RingWriteFailureChild 2>&1",
                                     &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}
