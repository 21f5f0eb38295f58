// The audio output without a device: a thread that takes, every 10 ms of the
// layer clock, exactly the sound due since Resume, so timing stays exact.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow/audiooutput.h"

class CNullAudioOutput : public CAudioOutput {
 public:
  CNullAudioOutput(const WAVEFORMATEX& format, Pull pull);
  ~CNullAudioOutput() override;

  void Resume() override;
  void Suspend() override;
  size_t LatencyFrames() const override { return 0; }
  bool KeepsLayerTime() const override { return true; }

 private:
  static constexpr uint64_t kPeriodMs = 10;
  void Worker();

  Pull m_pull;
  int64_t m_rate;
  size_t m_block;
  std::mutex m_lock;  // held while the worker pulls
  std::condition_variable m_changed;
  bool m_playing = false;
  bool m_exit = false;
  int64_t m_resumedNs = 0;
  int64_t m_taken = 0;  // frames taken since Resume
  std::vector<BYTE> m_buffer;
  std::thread m_worker;
};
