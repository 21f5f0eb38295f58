#include "AacDecoderKit.h"

#include <neaacdec.h>

#include <algorithm>

#include "AdtsHeader.h"

namespace {

// Zero bytes after each frame's copy: the bit reader may fetch whole words.
constexpr size_t kFramePadding = 8;

}  // namespace

void CAacDecoderKit::Closer::operator()(void* decoder) const { NeAACDecClose(static_cast<NeAACDecHandle>(decoder)); }

CAacDecoderKit::CAacDecoderKit(void* decoder) : m_decoder(decoder) {}

CAacDecoderKit::~CAacDecoderKit() = default;

namespace {

// A decoder set for 16-bit output, down-mixed, with implicit SBR played at its full rate.
NeAACDecHandle OpenConfiguredDecoder() {
  NeAACDecHandle decoder = NeAACDecOpen();
  if (decoder == nullptr) return nullptr;
  NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder);
  if (config != nullptr) {
    config->outputFormat = FAAD_FMT_16BIT;
    config->downMatrix = 1;
    config->dontUpSampleImplicitSBR = 0;
    if (NeAACDecSetConfiguration(decoder, config) != 0) return decoder;
  }
  NeAACDecClose(decoder);
  return nullptr;
}

}  // namespace

std::unique_ptr<CAacDecoderKit> CAacDecoderKit::Create() {
  NeAACDecHandle decoder = OpenConfiguredDecoder();
  if (decoder == nullptr) return nullptr;
  return std::unique_ptr<CAacDecoderKit>(new CAacDecoderKit(decoder));
}

int CAacDecoderKit::DecodeFrame(const uint8_t** data, long* bytesLeft, uint8_t* pcm, size_t pcmBytes) {
  if (*bytesLeft <= 0) return kUnderflow;
  AdtsHeader header;
  switch (ReadAdtsHeader(*data, static_cast<size_t>(*bytesLeft), &header)) {
    case AdtsHeaderResult::TooShort:
      return kUnderflow;
    case AdtsHeaderResult::Invalid:
      return kInvalidAdtsHeader;
    case AdtsHeaderResult::Ok:
      break;
  }
  m_frame.assign(*data, *data + header.frameLength);
  m_frame.resize(header.frameLength + kFramePadding, 0);
  auto decoder = static_cast<NeAACDecHandle>(m_decoder.get());
  if (!m_initialised) {
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (NeAACDecInit(decoder, m_frame.data(), header.frameLength, &rate, &channels) < 0) {
      // A failed set-up may keep what it allocated, and a second one on the
      // same decoder would lose it: the next frame starts on a fresh decoder.
      if (NeAACDecHandle fresh = OpenConfiguredDecoder()) m_decoder.reset(fresh);
      return kDecodeFailed;
    }
    m_initialised = true;
  }
  NeAACDecFrameInfo info{};
  void* output = pcm;
  NeAACDecDecode2(decoder, &info, m_frame.data(), header.frameLength, &output, pcmBytes);
  if (info.error != 0) return kDecodeFailed;
  // A frame is consumed whole, whatever the decoder counted.
  *data += header.frameLength;
  *bytesLeft -= static_cast<long>(header.frameLength);
  m_lastFrame.bitsPerSample = 16;
  m_lastFrame.samples = info.samples;
  m_lastFrame.channels = info.channels;
  m_lastFrame.sampleRate = info.samplerate;
  return 0;
}
