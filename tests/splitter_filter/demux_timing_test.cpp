// The timing rules of a demux step, packet by packet.
#include "filter/demux_timing.h"

#include <gtest/gtest.h>

namespace {

// REFERENCE_TIME counts units of 100 ns, so ten million of them make one second.
constexpr REFERENCE_TIME kSecond = 10000000;
constexpr REFERENCE_TIME kInvalid = CPacket::INVALID_TIME;

struct Timed {
  REFERENCE_TIME start;
  REFERENCE_TIME stop;
  bool sync;
  bool preroll;
  unsigned actions;
};

// Feeds packets to one CDemuxTiming and checks the times and flags that come back. The timing
// object, the context and the base last for the whole test, so the order of the Step calls
// matters: the count of backward audio, the last audio time and the preroll carry build up from
// earlier packets.
class DemuxTimingTest : public ::testing::Test {
 protected:
  void SetUp() override { timing.StartRun(); }

  // The packet goes in as a sync point one unit long, so a cleared sync or a stop other than start
  // + 1 is Apply's doing. Apply takes the base by reference and may rewrite it for later steps.
  Timed Step(REFERENCE_TIME start, bool audio) {
    CPacket packet;
    packet.m_start = start;
    packet.m_stop = start == kInvalid ? kInvalid : start + 1;
    packet.m_syncPoint = TRUE;
    REFERENCE_TIME length = 0;
    unsigned actions = timing.Apply(&packet, audio, base, context, &length);
    return {packet.m_start, packet.m_stop, packet.m_syncPoint != FALSE, packet.m_preroll != FALSE, actions};
  }

  CDemuxTiming timing;
  DemuxTimingContext context;
  REFERENCE_TIME base = 0;
};

TEST_F(DemuxTimingTest, LiveFirstTimedPacketFixesTheBase) {
  Timed first = Step(50 * kSecond, false);
  EXPECT_EQ(base, 50 * kSecond);
  EXPECT_EQ(first.start, 0);
  EXPECT_EQ(first.stop, 1);
  EXPECT_EQ(Step(51 * kSecond, true).start, kSecond);
  // A new run starts a new time line from its own first packet.
  timing.StartRun();
  // StartRun cannot reach the base, which the test owns, so it is cleared by hand; the next timed
  // packet then fixes it at 80 s.
  base = 0;
  EXPECT_EQ(Step(80 * kSecond, false).start, 0);
}

TEST_F(DemuxTimingTest, StoredFileIsRebasedOnItsFirstTimeStamp) {
  context.firstTimeStamp = 5000000000;
  base = context.firstTimeStamp;
  Timed video = Step(5000400000, false);
  EXPECT_EQ(video.start, 400000);
  EXPECT_EQ(video.stop, 400001);
  EXPECT_FALSE(video.preroll);
}

TEST_F(DemuxTimingTest, APacketAtZeroIsLeftAloneLiveAndPrerollStored) {
  Timed live = Step(0, false);
  EXPECT_EQ(live.start, 0);
  EXPECT_FALSE(live.preroll);
  EXPECT_TRUE(timing.FirstPacketPending());

  context.firstTimeStamp = 20 * kSecond;
  base = context.firstTimeStamp;
  Timed stored = Step(0, false);
  EXPECT_TRUE(stored.preroll);
  EXPECT_EQ(stored.stop, 1);
}

// Against a base of 10 s the audio reaches 2 s, then drops to about 1 s. Three such packets keep
// their own times. The fourth moves the base to its stamp, 11 s + 4 units, yet still leaves with a
// time taken from the old base, 1 s + 4 units.
TEST_F(DemuxTimingTest, AudioDroppingBackOnceKeepsItsTimesTheFourthInARowRebases) {
  base = 10 * kSecond;
  timing.StartRun();
  Step(10 * kSecond, false);  // fixes nothing: the base is set
  Step(12 * kSecond, true);
  for (int i = 1; i <= 3; ++i) {
    Timed back = Step(11 * kSecond + i, true);
    EXPECT_EQ(back.start, kSecond + i) << i;
    EXPECT_EQ(back.actions, 0u) << i;
  }
  Timed fourth = Step(11 * kSecond + 4, true);
  EXPECT_EQ(fourth.actions, kActionRebased | kActionResyncSeek);
  EXPECT_EQ(fourth.start, kSecond + 4);
  EXPECT_EQ(base, 11 * kSecond + 4);
  EXPECT_EQ(timing.AudioBackwardCount(), 0);
}

TEST_F(DemuxTimingTest, StoredInputRebasesWithoutAResyncSeek) {
  context.firstTimeStamp = 10 * kSecond;
  base = 10 * kSecond;
  Step(12 * kSecond, true);
  for (int i = 1; i <= 3; ++i) Step(11 * kSecond, true);
  EXPECT_EQ(Step(11 * kSecond, true).actions, unsigned(kActionRebased));
}

// A stamp of 3 s lies before the base of 5 s, so the packet takes the last audio time, 6 s,
// instead. The limit here is three in a row, not the four of audio that drops back but stays after
// the base.
TEST_F(DemuxTimingTest, LateAudioContinuesAtTheLastGoodAudioTimeAndTheThirdRebases) {
  // Live: base 5 s; audio has reached 6 s of stream time.
  Step(5 * kSecond, false);
  Step(11 * kSecond, true);
  ASSERT_EQ(timing.LastAudioTime(), 6 * kSecond);
  for (int i = 1; i <= 2; ++i) {
    Timed late = Step(3 * kSecond, true);
    EXPECT_EQ(late.start, 6 * kSecond) << i;
    EXPECT_EQ(late.stop, 6 * kSecond + 1) << i;
    EXPECT_EQ(late.actions, 0u) << i;
  }
  Timed third = Step(3 * kSecond, true);
  EXPECT_EQ(third.actions, kActionRebased | kActionResyncSeek);
  EXPECT_EQ(base, 3 * kSecond);
  EXPECT_EQ(third.start, -1);
}

// The stamp is half a second before the base. Without a seek start the packet moves to 0 and loses
// its sync point; with one it leaves at -1 and is marked preroll.
TEST_F(DemuxTimingTest, VideoBeforeTheBaseLeavesAtZeroAndIsPrerollAfterASeek) {
  base = 10 * kSecond;
  timing.StartRun();
  Timed plain = Step(9 * kSecond + kSecond / 2, false);
  EXPECT_EQ(plain.start, 0);
  EXPECT_EQ(plain.stop, 1);
  EXPECT_FALSE(plain.sync);

  context.seekStart = 2 * kSecond;
  Timed sought = Step(9 * kSecond + kSecond / 2, false);
  EXPECT_EQ(sought.start, -1);
  EXPECT_EQ(sought.stop, 0);
  EXPECT_TRUE(sought.preroll);
}

// The target is 20 s + 3 s = 23 s in stamps: 22 s is preroll, 23 s exactly is not. Untimed packets
// repeat the answer of the last timed one.
TEST_F(DemuxTimingTest, PrerollCarriesToUntimedPacketsUntilATimedOneReachesTheTarget) {
  context.firstTimeStamp = 20 * kSecond;
  context.seekStart = 3 * kSecond;
  base = 20 * kSecond;
  EXPECT_TRUE(Step(22 * kSecond, true).preroll);
  EXPECT_TRUE(Step(kInvalid, true).preroll);
  EXPECT_FALSE(Step(23 * kSecond, true).preroll);
  EXPECT_FALSE(Step(kInvalid, true).preroll);
  EXPECT_TRUE(Step(22 * kSecond, true).preroll);
  timing.ClearPrerollCarry();
  EXPECT_FALSE(Step(kInvalid, true).preroll);
}

// A stored stream's stamp far from the one before on its stream: a jump
// ahead, and back, keeps the time line going one ordinary step on; one
// stamp far behind does not move it.
TEST_F(DemuxTimingTest, StoredStampsJumpingAheadAndBackFollowTheContent) {
  context.firstTimeStamp = 100 * kSecond;
  base = context.firstTimeStamp;
  constexpr REFERENCE_TIME kStep = kSecond / 10;
  struct Row {
    REFERENCE_TIME stamp;
    REFERENCE_TIME start;
    int line;
  };
  // The leap from 100.1 s to 3700.2 s counts as one step of 0.1 s, giving 0.2 s. The last row
  // moves on 2.3 s from 100.6 s, and that is kept in full as 2.9 s.
  const Row rows[] = {
      {100 * kSecond, 0, __LINE__},
      {100 * kSecond + kStep, kStep, __LINE__},
      {3700 * kSecond + 2 * kStep, 2 * kStep, __LINE__},  // an hour ahead
      {3700 * kSecond + 3 * kStep, 3 * kStep, __LINE__},
      {100 * kSecond + 4 * kStep, 4 * kStep, __LINE__},  // and back
      {50 * kSecond, 0, __LINE__},                       // one stamp far behind: before the base
      {100 * kSecond + 6 * kStep, 6 * kStep, __LINE__},
      {102 * kSecond + 9 * kStep, 2 * kSecond + 9 * kStep, __LINE__},  // under three seconds: time that passed
  };
  for (const Row& r : rows) EXPECT_EQ(Step(r.stamp, false).start, r.start) << "row at line " << r.line;
}

// Calls Apply directly because Step drops the length. A packet at 90 s overruns the 60 s window,
// so the length stops at the window plus one unit.
TEST_F(DemuxTimingTest, TimeShiftLengthIsClampedToTheWindow) {
  context.timeShiftOn = true;
  context.timeShiftFirstTime = 0;
  context.timeShiftWindow = 60 * kSecond;
  context.paused = true;
  CPacket packet;
  packet.m_start = 90 * kSecond;
  packet.m_stop = packet.m_start + 1;
  context.firstTimeStamp = 1;
  base = 0;
  REFERENCE_TIME length = 0;
  unsigned actions = timing.Apply(&packet, false, base, context, &length);
  EXPECT_EQ(length, 60 * kSecond + 1);
  EXPECT_TRUE(actions & kActionTimeShiftFull);
  EXPECT_TRUE(actions & kActionTimeShiftLength);
}

}  // namespace
