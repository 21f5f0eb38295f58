/*
 * Encodes interleaved float sound into AAC and wraps each packet in its own ADTS header. The
 * constructor opens the codec and allocates one frame and one packet, which later calls reuse.
 * Encode fills the frame and sends it, and Drain then collects whatever packets are ready, which
 * may be none while the encoder is still buffering. Flush sends the null frame that ends the
 * stream, so it comes last: an Encode after it throws, because libavcodec then answers
 * AVERROR_EOF.
 */
#include "aac_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <stdexcept>
#include <string>

namespace broadcast {

namespace {

void Check(int rc, const char* what) {
  if (rc < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    throw std::runtime_error(std::string(what) + ": " + text);
  }
}

// The index is the rate's position in the table: 48000 gives 3 and 24000 gives 6. The constructor
// calls this in its initialiser list, so an unlisted rate throws before libavcodec is touched.
int SamplingFrequencyIndex(int rate) {
  static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
  for (int i = 0; i < 12; ++i)
    if (kRates[i] == rate) return i;
  throw std::invalid_argument("no ADTS sampling frequency index for " + std::to_string(rate));
}

}  // namespace

AacEncoder::AacEncoder(int sampleRate, int channels, int bitRate)
    : channels_(channels), frequencyIndex_(SamplingFrequencyIndex(sampleRate)) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec) throw std::runtime_error("libavcodec has no AAC encoder");
  context_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!context_ || !frame_ || !packet_) throw std::bad_alloc();
  context_->sample_rate = sampleRate;
  context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&context_->ch_layout, channels);
  context_->bit_rate = bitRate;
  context_->profile = FF_PROFILE_AAC_LOW;
  // One tick is one sample, so Encode can count pts in samples.
  context_->time_base = AVRational{1, sampleRate};
  context_->thread_count = 1;
  context_->flags |= AV_CODEC_FLAG_BITEXACT;
  Check(avcodec_open2(context_, codec, nullptr), "opening the AAC encoder");
  // Encode fills exactly kFrameSamples per channel, so another frame size could not be fed.
  if (context_->frame_size != kFrameSamples) throw std::runtime_error("AAC encoder frame size is not 1024");

  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->nb_samples = kFrameSamples;
  frame_->sample_rate = sampleRate;
  Check(av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout), "channel layout");
  // The buffer is sized from the format, sample count and layout, which must be set first.
  Check(av_frame_get_buffer(frame_, 0), "allocating a sound frame");
}

AacEncoder::~AacEncoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

std::vector<Bytes> AacEncoder::Encode(const std::vector<float>& interleaved) {
  if (interleaved.size() != static_cast<size_t>(kFrameSamples * channels_)) throw std::invalid_argument("AAC frame of wrong size");
  // The encoder may still hold a reference to the previous samples; this gives the frame its own
  // buffer in that case, so the writes below don't change them.
  Check(av_frame_make_writable(frame_), "sound frame buffer");
  for (int c = 0; c < channels_; ++c) {
    float* plane = reinterpret_cast<float*>(frame_->data[c]);
    // Planar output: with two channels, sample 2 of channel 1 comes from interleaved[5].
    for (int i = 0; i < kFrameSamples; ++i) plane[i] = interleaved[i * channels_ + c];
  }
  frame_->pts = nextPts_;
  nextPts_ += kFrameSamples;
  Check(avcodec_send_frame(context_, frame_), "encoding sound");
  return Drain();
}

std::vector<Bytes> AacEncoder::Flush() {
  Check(avcodec_send_frame(context_, nullptr), "flushing the AAC encoder");
  return Drain();
}

std::vector<Bytes> AacEncoder::Drain() {
  std::vector<Bytes> out;
  for (;;) {
    int rc = avcodec_receive_packet(context_, packet_);
    // EAGAIN means the encoder wants more input and AVERROR_EOF that a flush is complete; both end
    // the loop normally.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    Check(rc, "receiving an AAC frame");
    Bytes frame = AdtsHeader(static_cast<size_t>(packet_->size));
    frame.insert(frame.end(), packet_->data, packet_->data + packet_->size);
    out.push_back(std::move(frame));
    av_packet_unref(packet_);
  }
  return out;
}

// The length field has 13 bits split over three bytes and counts the 7 header bytes too. A
// 200-byte payload gives 207, written as 0, 0x19 and 0xFF in the length bits of bytes 3 to 5, the
// last including the 0x1F.
Bytes AacEncoder::AdtsHeader(size_t payloadSize) const {
  const unsigned length = static_cast<unsigned>(payloadSize + 7);
  const unsigned profile = 1;  // AAC LC (object type 2) - 1
  return {
      0xFF,
      0xF1,  // MPEG-4, layer 0, no CRC
      static_cast<uint8_t>((profile << 6) | (frequencyIndex_ << 2) | (channels_ >> 2)),
      static_cast<uint8_t>(((channels_ & 3) << 6) | (length >> 11)),
      static_cast<uint8_t>(length >> 3),
      static_cast<uint8_t>(((length & 7) << 5) | 0x1F),  // buffer fullness 0x7FF: variable rate
      0xFC,
  };
}

int AacEncoder::Delay() const { return context_->initial_padding; }

}  // namespace broadcast
