// The audio output without a device: takes exactly the sound due since
// Resume, so timing stays exact. Its own thread takes it every 200 ms of the
// layer clock; a renderer whose ring is filling has it take the due sound
// at once, on the delivery thread that is awake anyway. Nobody hears it, so
// no volume change needs a short period; each wake-up costs processor time,
// and the renderer's ring holds 500 ms.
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
  void TakeDue() override;

 private:
  static constexpr uint64_t kPeriodMs = 200;  // one wait: the layer clock waits at most 200 ms at a time
  void Worker();
  void TakeDueLocked();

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
