// A recording that can no longer be written (a full disk): the file keeps its
// whole packets, nothing more is appended, and the graph hears of it once.
// The full disk is a file-size limit in a child process of this program,
// with SIGXFSZ ignored so that writes fail instead.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "device/tuner_protocol.h"
#include "kernel/clock_origin.h"
#include "source_fixture.h"

using namespace sf_test;

namespace {

// Not a multiple of a packet past the header area: the last packet is cut by the limit.
constexpr long kLimitBytes = 400 + 600 * kPacket + 100;
constexpr const char* kChildVariable = "PELKO_RECORDING_SIZE_LIMIT";

}  // namespace

// The child's part: records against the limit until the graph is told.
TEST_F(SourceFilterTest, WriteFailureChild) {
  const char* limit = std::getenv(kChildVariable);
  if (limit == nullptr) GTEST_SKIP() << "run by AFullDiskKeepsWholePacketsAndTellsTheGraphOnce";
  // At the air's own pace, on the parent's clock (handed over at the start):
  // the parent finds the packets by it.
  SourceGraph graph;
  ASSERT_EQ(graph.Tuner()->Tune(nullptr, kStationKHz, 0), S_OK);
  // Limited once the tuner's own shared files are made.
  signal(SIGXFSZ, SIG_IGN);
  rlimit size{static_cast<rlim_t>(std::atol(limit)), RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
  ASSERT_EQ(graph.Tuner()->StartRecording(ScratchPath("full.ksv").c_str()), S_OK);
  LONG_PTR p1 = -1, p2 = -1;
  ASSERT_TRUE(graph.WaitForEvent(EC_RECORDING_WRITE_FAILED, 30000, &p1, &p2));
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 0);
  // The file stays open for the player's stop, and the graph is told once.
  EXPECT_EQ(graph.Tuner()->IsRecording(), S_OK);
  EXPECT_FALSE(graph.WaitForEvent(EC_RECORDING_WRITE_FAILED, 1500));
  EXPECT_EQ(graph.Tuner()->StopRecording(), S_OK);
}

TEST_F(SourceFilterTest, AFullDiskKeepsWholePacketsAndTellsTheGraphOnce) {
  const std::string path = Native(ScratchPath("full.ksv"));
  std::remove(path.c_str());
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  int status = -1;
  // The earlier cases' faster clocks left this one ahead of a fresh one.
  const std::string out = RunCommand(std::string(kPelkoClockOriginVariable) + "='" + PelkoClockOrigin() + "' " +
                                         kChildVariable + "=" + std::to_string(kLimitBytes) + " " + self +
                                  " --gtest_filter=SourceFilterTest.WriteFailureChild 2>&1",
                              &status);
  ASSERT_EQ(status, 0) << out;
  ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;

  const std::vector<BYTE> recording = ReadWholeFile(path);
  ASSERT_GT(recording.size(), 400u + 100 * kPacket);
  EXPECT_LE(recording.size(), static_cast<size_t>(kLimitBytes));
  EXPECT_EQ((recording.size() - 400) % kPacket, 0u) << "ends on a packet boundary";
  const std::vector<BYTE> packets(recording.begin() + 400, recording.end());
  const int64_t first = Broadcast().Locate(packets);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Broadcast().Matching(packets, 0, first), packets.size() / kPacket) << "one unbroken run";
  std::remove(path.c_str());
}
