// Open, close, presence, tuning and stream reads through the exports.
#include <map>

#include "TunerDevice.h"
#include "tuner_fixture.h"

using namespace tuner_test;
using namespace pelko_tuner;

TEST_F(TunerTest, OpenCloseAndReopen) {
  EXPECT_FALSE(DMB_isOpened(0));
  EXPECT_EQ(DMB_CloseDevice(nullptr, 0), 0);  // closed already: nothing happens
  // The standard output is the player's: opening the ring event says nothing there.
  testing::internal::CaptureStdout();
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(DMB_isOpened(0));
  HANDLE event = TunerDeviceOf(0).event;
  EXPECT_NE(event, nullptr);
  // Reopening an open slot closes it first and opens it again, on the same event.
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  EXPECT_TRUE(DMB_isOpened(0));
  EXPECT_EQ(TunerDeviceOf(0).event, event);
  EXPECT_EQ(CallsWith(kIoctlStopStream).size(), 1u);
  EXPECT_EQ(CallsWith(kIoctlOpenEvent).size(), 2u);
  EXPECT_EQ(DMB_CloseDevice(nullptr, 0), 0);
  EXPECT_FALSE(DMB_isOpened(0));
}

TEST_F(TunerTest, AbsentTunerFailsToOpen) {
  PelkoTunerSetPresence(false, false);
  EXPECT_FALSE(DMB_isExistDevice(0));
  EXPECT_EQ(DMB_OpenDevice(nullptr, 0), TUNER_ERR_OPEN_FAILED);
  EXPECT_FALSE(DMB_isOpened(0));
  PelkoTunerSetPresence(true, false);
  EXPECT_TRUE(DMB_isExistDevice(0));  // whatever the slot's state
  EXPECT_FALSE(DMB_isOpened(0));
}

TEST_F(TunerTest, ChipTypeAndFirmware) {
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  EXPECT_EQ(DMB_GetChipsType(0), 1);
  PelkoTunerSetChipType(0);
  EXPECT_EQ(DMB_GetChipsType(0), 0);
  PelkoTunerClearCallLog();
  EXPECT_EQ(DMB_GetFirmwareversion(nullptr, 0), 0);
  EXPECT_TRUE(PelkoTunerCallLog().empty());
  unsigned char info[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(DMB_GetFirmwareversion(info, 0), 0);
  EXPECT_EQ(info[3], 1);
  DMB_CloseDevice(nullptr, 0);
  EXPECT_EQ(DMB_GetChipsType(0), 1);  // a failed read counts as chip type 1
  EXPECT_EQ(DMB_GetSync(0), 0);
}

TEST_F(TunerTest, TuneWritesFrequencyAndWaitsForLock) {
  PelkoSetClockSpeed(20);
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  PelkoTunerClearCallLog();
  EXPECT_FALSE(DMB_SetChannel(kEmptyKHz, 0));
  auto tunes = CommandsFor(kCommandWrite, kRequestTune);
  ASSERT_EQ(tunes.size(), 1u);  // chip type 1 tunes once
  EXPECT_EQ(std::vector<BYTE>(tunes[0].block.begin() + 5, tunes[0].block.begin() + 9),
            (std::vector<BYTE>{0x00, 0x07, 0x38, 0x37}));
  EXPECT_EQ(CommandsFor(kCommandRead, kRequestLockStatus).size(), 6u);

  PelkoTunerSetChipType(0);
  PelkoTunerClearCallLog();
  EXPECT_FALSE(DMB_SetChannel(kEmptyKHz, 0));
  EXPECT_EQ(CommandsFor(kCommandWrite, kRequestTune).size(), 6u);  // chip type 0 tunes at each poll

  PelkoTunerClearCallLog();
  EXPECT_TRUE(DMB_SetChannel(kStationKHz, 0));
  EXPECT_EQ(CommandsFor(kCommandRead, kRequestLockStatus).size(), 1u);

  PelkoTunerFaults faults;
  faults.tuneStatus = 3;
  PelkoTunerSetFaults(faults);
  EXPECT_FALSE(DMB_SetChannel(kStationKHz, 0));  // locked, but the tune was refused
}

TEST_F(TunerTest, ReadBufferDeliversPacketsInOrder) {
  ASSERT_EQ(DMB_OpenDevice(nullptr, 0), 0);
  ASSERT_TRUE(DMB_SetChannel(kStationKHz, 0));
  EXPECT_EQ(DMB_StartStreaming(0), 1);
  const ReadBufferRequest request = {2, 256, 8, 1, 1};
  std::map<int, int> continuity;  // last continuity counter by PID
  int packets = 0, zeroReads = 0;
  for (int tries = 0; tries < 3000 && packets < 400; ++tries) {
    ReadBufferResult result;
    DWORD bytes = 99;
    ASSERT_TRUE(DMB_ReadBuffer(&request, &result, &bytes, 0));
    if (bytes == 0) {
      ++zeroReads;  // nothing on air yet is not an error
      Sleep(10);
      continue;
    }
    for (int k = 0; k < 8 && result.status[k].bytes; ++k, ++packets) {
      const BYTE* p = result.slots[k];
      ASSERT_EQ(p[0], 0x47);
      int pid = ((p[1] & 0x1F) << 8) | p[2];
      int cc = p[3] & 0x0F;
      bool payload = p[3] & 0x10;
      if (pid != 0x1FFF && payload && continuity.count(pid)) { EXPECT_EQ(cc, (continuity[pid] + 1) & 0x0F) << pid; }
      if (payload) continuity[pid] = cc;
    }
  }
  EXPECT_GE(packets, 400);
  EXPECT_EQ(DMB_StopStreaming(0), 1);
  DMB_CloseDevice(nullptr, 0);
  ReadBufferResult result;
  DWORD bytes = 0;
  EXPECT_FALSE(DMB_ReadBuffer(&request, &result, &bytes, 0));  // closed slot
}
