// The audio output through an SDL2 audio device. The layer owns only SDL's
// audio subsystem here (SDL_InitSubSystem(SDL_INIT_AUDIO)); SDL's video is
// the display's.
#pragma once

#include <SDL2/SDL.h>

#include "dshow/audiooutput.h"

class CSdlAudioOutput : public CAudioOutput {
 public:
  // Null when SDL has no device to give (said once on standard error).
  static std::unique_ptr<CAudioOutput> Open(const WAVEFORMATEX& format, const Pull& pull);
  ~CSdlAudioOutput() override;

  void Resume() override;
  void Suspend() override;
  size_t LatencyFrames() const override { return m_latencyFrames; }
  bool KeepsLayerTime() const override { return false; }

 private:
  explicit CSdlAudioOutput(Pull pull) : m_pull(std::move(pull)) {}
  static void SDLCALL Callback(void* self, Uint8* stream, int length);

  Pull m_pull;
  SDL_AudioDeviceID m_device = 0;
  size_t m_latencyFrames = 0;
};
