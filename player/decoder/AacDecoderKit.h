// The AAC decoder kit: ADTS frames into interleaved 16-bit PCM, one frame
// per call, through FAAD2. One-segment sound (24 kHz AAC) comes out at
// 48 kHz with 2048 samples per channel, mono as two channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CAacDecoderKit {
 public:
  // Results of DecodeFrame besides 0 (a frame decoded).
  static constexpr int kUnderflow = -1;          // too few bytes for a header or for the whole frame
  static constexpr int kDecodeFailed = -2;       // the decoder refused the frame
  static constexpr int kInvalidAdtsHeader = -3;  // no ADTS header here

  struct FrameInfo {
    int bitsPerSample = 16;
    unsigned long samples = 0;  // over all channels
    int channels = 0;
    unsigned long sampleRate = 0;
  };

  // Null when the decoder cannot be made.
  static std::unique_ptr<CAacDecoderKit> Create();
  ~CAacDecoderKit();
  CAacDecoderKit(const CAacDecoderKit&) = delete;
  CAacDecoderKit& operator=(const CAacDecoderKit&) = delete;

  // Decodes the ADTS frame at *data (of *bytesLeft bytes) into `pcm`, which
  // holds `pcmBytes`; advances both past the frame when it decoded. Reads
  // nothing past *bytesLeft and writes nothing past `pcmBytes`.
  int DecodeFrame(const uint8_t** data, long* bytesLeft, uint8_t* pcm, size_t pcmBytes);
  // What the last successful DecodeFrame produced.
  FrameInfo LastFrameInfo() const { return m_lastFrame; }

 private:
  struct Closer {
    void operator()(void* decoder) const;
  };

  explicit CAacDecoderKit(void* decoder);

  std::unique_ptr<void, Closer> m_decoder;  // NeAACDecHandle
  bool m_initialised = false;
  std::vector<uint8_t> m_frame;  // the frame with zero padding, so that the decoder never reads beyond it
  FrameInfo m_lastFrame;
};
