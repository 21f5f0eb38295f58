// The simulated tuner of this process: one demodulator shared by every open
// of "\\.\Pelko". It tunes to the channels of the broadcast folder, locks when
// a station is there, and keeps the station's packets as they go on air by
// the layer clock from the tune on; once its stream is on and its pipe
// started, reads hand them over, the oldest first.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/wintypes.h"
#include "device/broadcast_tables.h"
#include "device/channel_map.h"
#include "device/tuner_control.h"
#include "device/ts_loop.h"

class PelkoSimulatedTuner {
 public:
  static PelkoSimulatedTuner& Instance();

  // The reply of a read command block (chip information, lock status).
  std::vector<BYTE> ChipInfo();
  BYTE LockStatus();
  // A tune command: returns the status byte.
  BYTE Tune(int frequencyKHz);
  void StreamOn(bool on);
  void StartPipe(bool started);
  // Stops the flow; the tuned frequency, and what was received, stay.
  void Reset();
  // Fills a 2144-byte read result; returns the bytes read (0 for none) or
  // false when the read fails (a fault asked for).
  bool ReadStream(BYTE* result, DWORD& bytes);

  // Layer-clock nanoseconds when the first packet since the last tune went
  // out; 0 before it.
  int64_t FirstPacketNs();

  void SetFaults(const PelkoTunerFaults& faults);
  PelkoTunerFaults Faults();
  void SetChipType(int chipType);
  void Reload();

 private:
  struct Station {
    PelkoTsLoop loop;
    PelkoBroadcastTables tables;
  };
  PelkoSimulatedTuner();
  std::shared_ptr<Station> StationOf(const PelkoTunerChannel& channel);
  bool LockedLocked() const;
  void SignalBytes(BYTE* slot) const;

  std::mutex lock_;
  PelkoTunerFaults faults_;
  int chipType_ = 1;
  PelkoTunerChannelMap map_;
  std::map<std::string, std::shared_ptr<Station>> stations_;  // by file
  const PelkoTunerChannel* channel_ = nullptr;
  std::shared_ptr<Station> station_;
  bool streamOn_ = false;
  bool pipeStarted_ = false;
  uint64_t nextPacket_ = 0;  // set at the tune, where the broadcast is then
  uint64_t sentPackets_ = 0;
  int64_t firstPacketNs_ = 0;
};
