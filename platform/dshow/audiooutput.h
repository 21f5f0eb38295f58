// Where the audio renderer's sound goes: an SDL2 audio device, or a null
// output that consumes the sound on the layer clock in 100 ms periods (no
// device, PELKO_AUDIO=null, or a sped-up layer clock). PELKO_AUDIO=none
// removes the audio device altogether.
#pragma once

#include <functional>
#include <memory>

#include "dshow/formats.h"

enum class PelkoAudioMode { Device, Null, None };

// PELKO_AUDIO: "none", "null", anything else (or unset) a device when there is one.
PELKO_API PelkoAudioMode PelkoAudioModeSetting();

class CAudioOutput {
 public:
  // Fills `bytes` bytes of sound; called on the output's own thread.
  using Pull = std::function<void(BYTE* out, size_t bytes)>;

  virtual ~CAudioOutput() = default;
  // Starts taking sound.
  virtual void Resume() = 0;
  // Stops taking sound; no Pull runs any more once it returns.
  virtual void Suspend() = 0;
  // Frames taken but not heard yet.
  virtual size_t LatencyFrames() const = 0;
  // True when the sound is taken exactly on the layer clock.
  virtual bool KeepsLayerTime() const = 0;
  // Takes the sound due by now at once, on the calling thread, where the
  // output can (the null output); a device takes sound at its own pace.
  virtual void TakeDue() {}

  // The device when one can be used, else the null output. Without a device
  // the program says so once on standard error.
  static std::unique_ptr<CAudioOutput> Open(const WAVEFORMATEX& format, Pull pull);
};
