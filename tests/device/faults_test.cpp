// Faults asked for by tests reach the reader as a broken tuner would send them.
#include <gtest/gtest.h>

#include "tuner_client.h"

using namespace tuner_test;

namespace {

// Sets faults through PelkoTunerSetFaults and checks what a TunerClient then gets back: tune
// status, lock, packet bytes and read results. The faults live outside the client, so they can
// change while it streams, and teardown clears them for later tests. Stream opens its own client,
// so its faults must be set first.
class TunerFaults : public ::testing::Test {
 protected:
  void SetUp() override { ResetTuner(); }
  void TearDown() override { PelkoTunerSetFaults({}); }

  // Reads of the station under the given faults, until they hold `packets` packets.
  std::vector<ReadResult> Stream(int packets) {
    TunerClient tuner;
    EXPECT_EQ(tuner.Tune(kStationKHz), 0);
    EXPECT_TRUE(tuner.StartStream());
    std::vector<ReadResult> results;
    int got = 0;
    // Empty reads use up tries too, so a silent tuner ends this after about 20 s (2000 x 10 ms).
    for (int tries = 0; tries < 2000 && got < packets; ++tries) {
      ReadResult r;
      DWORD bytes = 0;
      EXPECT_TRUE(tuner.ReadStream(r, bytes));
      if (bytes == 0) {
        Sleep(10);
        continue;
      }
      results.push_back(r);
      for (size_t k = 0; k < kSlotCount && r.SlotBytes(k); ++k) ++got;
    }
    return results;
  }
};

TEST_F(TunerFaults, LockAndTuneStatus) {
  PelkoTunerFaults faults;
  faults.noLock = true;
  faults.tuneStatus = 3;
  PelkoTunerSetFaults(faults);
  TunerClient tuner;
  EXPECT_EQ(tuner.Tune(kStationKHz), 3);
  EXPECT_FALSE(tuner.Locked());
}

TEST_F(TunerFaults, TransportErrorsAndShiftedPackets) {
  PelkoTunerFaults faults;
  faults.transportErrorEvery = 4;
  faults.shiftEvery = 5;
  PelkoTunerSetFaults(faults);
  int errors = 0, shifted = 0, total = 0;
  for (const auto& r : Stream(80)) {
    for (size_t k = 0; k < kSlotCount && r.SlotBytes(k); ++k, ++total) {
      const BYTE* p = r.Slot(k);
      if (p[0] != 0x47) {
        EXPECT_EQ(p[1], 0x47);
        ++shifted;
        // Puts the sync back at p[0], so the error bit is again in p[1].
        p += 1;
      }
      if (p[1] & 0x80) ++errors;
    }
  }
  ASSERT_GE(total, 80);
  EXPECT_NEAR(errors, total / 4.0, 1.0);  // the count runs on from earlier streams
  EXPECT_NEAR(shifted, total / 5.0, 1.0);
}

TEST_F(TunerFaults, FailingAndEmptyReads) {
  TunerClient tuner;
  ASSERT_EQ(tuner.Tune(kStationKHz), 0);
  ASSERT_TRUE(tuner.StartStream());
  // About 27 packets air meanwhile at 270 a second, so the empty read below is the fault's doing.
  Sleep(100);
  ReadResult r;
  // Nonzero, so the 0 expected below must come from the call.
  DWORD bytes = 1;
  PelkoTunerFaults faults;
  faults.zeroReads = true;
  PelkoTunerSetFaults(faults);
  EXPECT_TRUE(tuner.ReadStream(r, bytes));
  EXPECT_EQ(bytes, 0u);
  faults = {};
  faults.failReads = true;
  PelkoTunerSetFaults(faults);
  EXPECT_FALSE(tuner.ReadStream(r, bytes));
  EXPECT_EQ(bytes, 0u);
}

}  // namespace
