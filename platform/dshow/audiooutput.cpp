/*
 * Picks the audio output from PELKO_AUDIO and the layer clock's speed: a real device where one is
 * allowed and opens, and otherwise the null output.
 */
#include "dshow/audiooutput.h"

#include <cstdlib>
#include <cstring>

#include "dshow/nullaudiooutput.h"
#include "dshow/sdlaudiooutput.h"
#include "kernel/kernel.h"

PelkoAudioMode PelkoAudioModeSetting() {
  const char* setting = std::getenv("PELKO_AUDIO");
  if (setting != nullptr && std::strcmp(setting, "none") == 0) return PelkoAudioMode::None;
  if (setting != nullptr && std::strcmp(setting, "null") == 0) return PelkoAudioMode::Null;
  return PelkoAudioMode::Device;
}

std::unique_ptr<CAudioOutput> CAudioOutput::Open(const WAVEFORMATEX& format, Pull pull) {
  // A device plays in real time; a faster layer clock needs the null output.
  if (PelkoAudioModeSetting() == PelkoAudioMode::Device && PelkoClockSpeed() == 1.0) {
    // The device gets pull without a move, because the null output below needs it if the device
    // does not open.
    std::unique_ptr<CAudioOutput> device = CSdlAudioOutput::Open(format, pull);
    if (device) return device;
  }
  return std::make_unique<CNullAudioOutput>(format, std::move(pull));
}
