#include "AmpConversion.h"

#include <cstring>

namespace {

constexpr unsigned long kSamplesPerChannel = 2048;
constexpr size_t kOutputBytesPerFrame = kSamplesPerChannel * 2 * sizeof(int16_t);

void Put(uint8_t* out, size_t index, int16_t value) { std::memcpy(out + index * sizeof(int16_t), &value, sizeof(value)); }

}  // namespace

size_t AmpFrameBytes(unsigned long samples, int channels, unsigned long sampleRate) {
  if (sampleRate != 48000 || (channels != 1 && channels != 2)) return 0;
  return samples == kSamplesPerChannel * static_cast<unsigned long>(channels) ? kOutputBytesPerFrame : 0;
}

int16_t AmpScale(int16_t sample, float gain) {
  const float scaled = static_cast<float>(sample) * gain;
  if (scaled >= 32767.0f) return 32767;
  if (scaled <= -32767.0f) return -32767;
  return static_cast<int16_t>(scaled);  // truncates toward zero
}

void AmpConvertFrame(const int16_t* decoded, int channels, float gain, int channelMode, uint8_t* out) {
  if (channels == 1) {
    for (unsigned long i = 0; i < kSamplesPerChannel; ++i) {
      const int16_t value = AmpScale(decoded[i], gain);
      Put(out, 2 * i, value);
      Put(out, 2 * i + 1, value);
    }
    return;
  }
  for (unsigned long frame = 0; frame < kSamplesPerChannel; ++frame) {
    const int16_t left = decoded[2 * frame];
    const int16_t right = decoded[2 * frame + 1];
    int16_t outLeft = left, outRight = right;
    if (channelMode == kAmpMainChannel) {
      outRight = left;
    } else if (channelMode == kAmpSubChannel) {
      outLeft = right;
    }
    Put(out, 2 * frame, AmpScale(outLeft, gain));
    Put(out, 2 * frame + 1, AmpScale(outRight, gain));
  }
}
