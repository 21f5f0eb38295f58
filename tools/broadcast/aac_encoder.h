// AAC-LC in ADTS frames through libavcodec's native AAC encoder.
#pragma once

#include <vector>

#include "bytes.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace broadcast {

class AacEncoder {
 public:
  static constexpr int kFrameSamples = 1024;

  AacEncoder(int sampleRate, int channels, int bitRate);
  ~AacEncoder();
  AacEncoder(const AacEncoder&) = delete;
  AacEncoder& operator=(const AacEncoder&) = delete;

  // One frame of kFrameSamples samples per channel, channels interleaved, -1 to 1.
  // Returns the ADTS frames that came out.
  std::vector<Bytes> Encode(const std::vector<float>& interleaved);
  std::vector<Bytes> Flush();
  // Samples of priming the decoded sound starts with: input sample n is heard at n + Delay().
  int Delay() const;

 private:
  std::vector<Bytes> Drain();
  Bytes AdtsHeader(size_t payloadSize) const;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int channels_;
  int frequencyIndex_;
  int64_t nextPts_ = 0;
};

}  // namespace broadcast
