// Decoded AAC frames into the audio decoder's one output format, 48 kHz
// 16-bit stereo, with the gain and the dual-mono channel choice applied.
#pragma once

#include <cstddef>
#include <cstdint>

// Channel modes: both channels as decoded, or the main (left) or sub
// (right) channel of a dual-mono broadcast on both outputs.
enum AmpChannelMode : int { kAmpBothChannels = 0, kAmpMainChannel = 1, kAmpSubChannel = 2 };

// Output bytes of a decoded 16-bit frame: 2048 samples per channel at
// 48 kHz, in one or two channels, give 8192 bytes. Any other frame gives 0:
// it has no conversion into the output.
size_t AmpFrameBytes(unsigned long samples, int channels, unsigned long sampleRate);

// Writes AmpFrameBytes() bytes of the frame to `out`, each sample times the
// gain, truncated toward zero and clipped to ±32767; `out` needs no alignment.
void AmpConvertFrame(const int16_t* decoded, int channels, float gain, int channelMode, uint8_t* out);
