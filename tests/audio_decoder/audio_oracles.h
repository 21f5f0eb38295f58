// ADTS streams made by ffmpeg at run time and their PCM as independent
// decoders give it: faad (FAAD2's own program) sample for sample, ffmpeg's
// decoder resampled to 48 kHz for tone and level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AacSampleDecoder.h"

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;  // interleaved stereo

// One-segment sound as ffmpeg's AAC encoder makes it (24 kHz, 48 kb/s):
// 440 Hz on the left (main) channel and 1000 Hz on the right (sub).
const Bytes& DualToneAdts();
// 440 Hz, one channel.
const Bytes& MonoToneAdts();
// Four seconds of the sample broadcast's sound, copied out by ffmpeg.
const Bytes& BroadcastAdts();

std::vector<Bytes> SplitAdts(const Bytes& stream);
Bytes Join(const std::vector<Bytes>& frames, size_t first, size_t count);

// `faad -b 1 -f 2`: 16-bit raw PCM.
Pcm FaadPcm(const Bytes& adts);
// `ffmpeg -ar 48000 -ac 2`: 16-bit raw PCM.
Pcm FfmpegPcm48k(const Bytes& adts);

// Every frame through the decode loop, one frame per call.
Pcm DecodeFrameByFrame(CAacSampleDecoder& decoder, const std::vector<Bytes>& frames, float gain, int mode);

Pcm ToPcm(const uint8_t* bytes, size_t length);
// One channel (0 left, 1 right) of interleaved stereo.
std::vector<double> Channel(const Pcm& pcm, int channel);
double Rms(const std::vector<double>& x);
// Tone frequency from the rising zero crossings.
double ToneHz(const std::vector<double>& x, double rate);
// Best correlation of `b` against `a` over lags of up to `maxLag` samples.
double BestCorrelation(const std::vector<double>& a, const std::vector<double>& b, int maxLag, int* bestLag = nullptr);
// The largest difference between two PCM runs of equal length.
int MaxDifference(const Pcm& a, const Pcm& b);
