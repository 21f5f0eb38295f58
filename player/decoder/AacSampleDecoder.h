// The audio decoder's decode loop: every ADTS frame of one input sample
// into 48 kHz 16-bit stereo PCM, back to back. Damaged bytes are skipped
// one at a time up to the next frame header; the loop ends at the end of
// the input, at a frame cut short, or when the output is full.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AacDecoderKit.h"

class CAacSampleDecoder {
 public:
  struct Result {
    long bytes = 0;             // PCM written
    int frames = 0;             // frames written
    bool endedOnError = false;  // the last decode call failed
  };

  // Null when the decoder kit cannot be made.
  static std::unique_ptr<CAacSampleDecoder> Create();

  // `gain` is read once per frame, so that a fade on another thread takes
  // effect within a sample.
  Result Decode(const uint8_t* input, long inputLength, uint8_t* output, long outputLength,
                const std::atomic<float>& gain, int channelMode);

 private:
  explicit CAacSampleDecoder(std::unique_ptr<CAacDecoderKit> kit);

  std::unique_ptr<CAacDecoderKit> m_kit;
  std::vector<int16_t> m_scratch;  // one decoded frame
};
