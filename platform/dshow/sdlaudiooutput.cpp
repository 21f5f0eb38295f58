#include "dshow/sdlaudiooutput.h"

#include <cstdio>
#include <mutex>

namespace {

// The device's period: at most 10 ms, so that volume changes are heard within 20 ms.
Uint16 DeviceFrames(DWORD rate) {
  Uint16 frames = 64;
  while (frames * 2u <= rate / 100) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

std::once_flag g_initOnce;
bool g_initialised = false;
std::once_flag g_warnOnce;

void WarnNoDevice(const char* reason) {
  std::call_once(g_warnOnce, [reason] {
    std::fprintf(stderr, "Pelko: no sound device could be opened (%s); playing on in silence.\n", reason);
  });
}

}  // namespace

std::unique_ptr<CAudioOutput> CSdlAudioOutput::Open(const WAVEFORMATEX& format, const Pull& pull) {
  std::call_once(g_initOnce, [] { g_initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
  if (!g_initialised) {
    WarnNoDevice(SDL_GetError());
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
    return nullptr;
  }
  output->m_latencyFrames = obtained.samples;
  return output;
}

CSdlAudioOutput::~CSdlAudioOutput() {
  if (m_device != 0) SDL_CloseAudioDevice(m_device);
}

void CSdlAudioOutput::Resume() { SDL_PauseAudioDevice(m_device, 0); }

// SDL holds the device lock around the callback, so once this returns no
// callback runs.
void CSdlAudioOutput::Suspend() { SDL_PauseAudioDevice(m_device, 1); }

void SDLCALL CSdlAudioOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<CSdlAudioOutput*>(self)->m_pull(stream, static_cast<size_t>(length));
}
