/*
 * Walks through one input sample frame by frame: the kit decodes into a scratch buffer, and the
 * gain and channel conversion writes from there to the output. The kit moves the read position
 * past a good frame, while this loop moves it past a bad byte. Bytes left over when the loop ends
 * are not carried into the next call.
 */
#include "AacSampleDecoder.h"

#include "AmpConversion.h"
#include "DebugTrace.h"

namespace {

// The most one frame decodes to: eight channels of 2048 samples (only one
// or two channels are converted; larger frames are traced and skipped).
constexpr size_t kScratchSamples = 8 * 2048;

void TraceError(int code) {
  if (code == CAacDecoderKit::kInvalidAdtsHeader) {
    DebugTrace(u"AAC err(ERR_AAC_INVALID_ADTS_HEADER) : %d\n", code);
  } else if (code == CAacDecoderKit::kUnderflow) {
    DebugTrace(u"AAC err(ERR_AAC_INDATA_UNDERFLOW) : %d\n", code);
  } else {
    DebugTrace(u"AAC err : %d\n", code);
  }
}

}  // namespace

std::unique_ptr<CAacSampleDecoder> CAacSampleDecoder::Create() {
  std::unique_ptr<CAacDecoderKit> kit = CAacDecoderKit::Create();
  if (kit == nullptr) return nullptr;
  return std::unique_ptr<CAacSampleDecoder>(new CAacSampleDecoder(std::move(kit)));
}

CAacSampleDecoder::CAacSampleDecoder(std::unique_ptr<CAacDecoderKit> kit)
    : m_kit(std::move(kit)), m_scratch(kScratchSamples) {}

CAacSampleDecoder::Result CAacSampleDecoder::Decode(const uint8_t* input, long inputLength, uint8_t* output,
                                                    long outputLength, const std::atomic<float>& gain,
                                                    int channelMode) {
  Result result;
  const uint8_t* at = input;
  long left = inputLength;
  while (left > 0) {
    const int code = m_kit->DecodeFrame(&at, &left, reinterpret_cast<uint8_t*>(m_scratch.data()),
                                        m_scratch.size() * sizeof(int16_t));
    // Set anew on each pass, so a good frame clears the error of the damaged bytes before it.
    result.endedOnError = code < 0;
    if (code < 0) {
      TraceError(code);
      // An underflow cannot be cured by skipping, since the missing bytes are not in this sample.
      if (code == CAacDecoderKit::kUnderflow) break;
      // Resynchronise on the next header.
      ++at;
      --left;
      continue;
    }
    const CAacDecoderKit::FrameInfo info = m_kit->LastFrameInfo();
    // Zero stands for a frame that has no conversion, such as one at 44100 Hz.
    const size_t frameBytes = info.bitsPerSample == 16 ? AmpFrameBytes(info.samples, info.channels, info.sampleRate) : 0;
    if (frameBytes == 0) {
      DebugTrace(u"AAC frame skipped : %d samples\n", static_cast<int>(info.samples));
      // The kit has already moved past this frame, so the loop still advances.
      continue;
    }
    // Frames are written whole or not at all: 20000 bytes of output take two frames of 8192 and
    // leave 3616 unused.
    if (result.bytes + static_cast<long>(frameBytes) > outputLength) break;  // the rest is dropped
    AmpConvertFrame(m_scratch.data(), info.channels, gain.load(std::memory_order_relaxed), channelMode,
                    output + result.bytes);
    result.bytes += static_cast<long>(frameBytes);
    ++result.frames;
  }
  return result;
}
