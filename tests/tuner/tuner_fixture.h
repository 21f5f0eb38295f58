// Puts the simulated tuner back as each test expects it and reads its call log.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Darv_1Seg.h"
#include "device/tuner_control.h"
#include "device/tuner_protocol.h"

namespace tuner_test {

// UHF 27 carries a station of the sample broadcast; UHF 13 is empty.
constexpr int kStationKHz = 557143;
constexpr int kEmptyKHz = 473143;

class TunerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PelkoTunerSetPresence(true, false);
    PelkoTunerSetFaults({});
    PelkoTunerSetChipType(1);
    setenv("PELKO_TUNER_DIR", SAMPLE_BROADCAST, 1);
    PelkoTunerReloadBroadcast();
    PelkoSetClockSpeed(1.0);
    PelkoTunerClearCallLog();
  }
  void TearDown() override {
    DMB_CloseDevice(nullptr, 0);
    PelkoTunerSetFaults({});
    PelkoTunerSetPresence(true, false);
    PelkoSetClockSpeed(1.0);
  }

  static std::vector<PelkoTunerCall> CallsWith(DWORD code) {
    std::vector<PelkoTunerCall> calls;
    for (const auto& c : PelkoTunerCallLog())
      if (c.code == code) calls.push_back(c);
    return calls;
  }
  static std::vector<PelkoTunerCall> CommandsFor(BYTE kind, BYTE request) {
    std::vector<PelkoTunerCall> calls;
    for (const auto& c : CallsWith(pelko_tuner::kIoctlSendCommand))
      if (c.block.size() >= 2 && c.block[0] == kind && c.block[1] == request) calls.push_back(c);
    return calls;
  }
};

}  // namespace tuner_test
