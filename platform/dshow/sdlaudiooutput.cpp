#include "dshow/sdlaudiooutput.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The device's period: at most 10 ms, so that volume changes are heard within 20 ms.
Uint16 DeviceFrames(DWORD rate) {
  Uint16 frames = 64;
  while (frames * 2u <= rate / 100) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// SDL's audio subsystem. With no device to play on it is let go again: its
// ALSA driver otherwise wakes ten times a second for the rest of the run to
// watch for new devices. Letting go waits out that watcher, so it is done
// off the stream's start; the next stream asks SDL again.
class SdlAudio {
 public:
  ~SdlAudio() { Settle(); }

  // Up, or false with SDL's reason.
  bool Up(std::string& reason) {
    Settle();
    if (!m_up) m_up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_up) reason = SDL_GetError();
    return m_up;
  }
  void Opened() { ++m_open; }
  void Closed() {
    if (--m_open == 0 && m_noDevice) LetGo();
  }
  void NoDevice() {
    m_noDevice = true;
    if (m_open == 0) LetGo();
  }
  std::mutex& Lock() { return m_lock; }

 private:
  void LetGo() {
    Settle();
    m_up = false;
    m_noDevice = false;
    m_lettingGo = std::thread([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
  }
  void Settle() {
    if (m_lettingGo.joinable()) m_lettingGo.join();
  }

  std::mutex m_lock;
  bool m_up = false;
  bool m_noDevice = false;
  int m_open = 0;
  std::thread m_lettingGo;
};

SdlAudio& Audio() {
  static SdlAudio audio;
  return audio;
}

std::once_flag g_warnOnce;

void WarnNoDevice(const std::string& reason) {
  std::call_once(g_warnOnce, [&reason] {
    std::fprintf(stderr, "Pelko: no sound device could be opened (%s); playing on in silence.\n", reason.c_str());
  });
}

}  // namespace

std::unique_ptr<CAudioOutput> CSdlAudioOutput::Open(const WAVEFORMATEX& format, const Pull& pull) {
  SdlAudio& audio = Audio();
  std::lock_guard<std::mutex> hold(audio.Lock());
  std::string reason;
  if (!audio.Up(reason)) {
    WarnNoDevice(reason);
    return nullptr;
  }
  std::unique_ptr<CSdlAudioOutput> output(new CSdlAudioOutput(pull));
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format.nSamplesPerSec);
  wanted.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(format.nChannels);
  wanted.samples = DeviceFrames(format.nSamplesPerSec);
  wanted.callback = &CSdlAudioOutput::Callback;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  // SDL converts when the device differs: the callback always gets our format.
  output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (output->m_device == 0) {
    WarnNoDevice(SDL_GetError());
    audio.NoDevice();
    return nullptr;
  }
  audio.Opened();
  output->m_latencyFrames = obtained.samples;
  return output;
}

CSdlAudioOutput::~CSdlAudioOutput() {
  if (m_device == 0) return;
  SdlAudio& audio = Audio();
  std::lock_guard<std::mutex> hold(audio.Lock());
  SDL_CloseAudioDevice(m_device);
  audio.Closed();
}

void CSdlAudioOutput::Resume() { SDL_PauseAudioDevice(m_device, 0); }

// SDL holds the device lock around the callback, so once this returns no
// callback runs.
void CSdlAudioOutput::Suspend() { SDL_PauseAudioDevice(m_device, 1); }

void SDLCALL CSdlAudioOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<CSdlAudioOutput*>(self)->m_pull(stream, static_cast<size_t>(length));
}
