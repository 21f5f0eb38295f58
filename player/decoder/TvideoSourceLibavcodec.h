// H.264 through libavcodec: one access unit per sample, sent with zeroed
// padding behind it; the decoder's frames stay referenced by the pictures
// made from them.
#pragma once

#include <memory>
#include <vector>

#include "CodecPrivateData.h"
#include "TvideoSource.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class TvideoSourceLibavcodec : public TvideoSource {
 public:
  explicit TvideoSourceLibavcodec(TffDecoderBase* owner);
  ~TvideoSourceLibavcodec() override;

  CString name() const override;
  bool open(const AM_MEDIA_TYPE* mt, int codecId, DWORD fourcc, int width, int height) override;
  int decode(TvideoPreset* preset, const uint8_t* data, int length, int* bytesUsed, bool* gotPicture,
             IMediaSample* sample) override;
  bool flush() override;

  // The input copy: at least the sample and the padding, all zero behind the sample.
  const std::vector<uint8_t>& scratch() const { return m_scratch; }
  static const size_t kPadding;

 private:
  struct ContextDeleter {
    void operator()(AVCodecContext* c) const;
  };
  struct FrameDeleter {
    void operator()(AVFrame* f) const;
  };
  struct PacketDeleter {
    void operator()(AVPacket* p) const;
  };
  // The picture of a decoded frame; 1 when the sample must be skipped, 0
  // without a picture while pictures are held back after damage.
  int takeFrame(std::unique_ptr<AVFrame, FrameDeleter> frame, bool syncPoint, bool preroll, bool* gotPicture);

  const AVCodec* m_codec = nullptr;
  std::unique_ptr<AVCodecContext, ContextDeleter> m_context;
  CodecPrivateData m_privateData;
  std::vector<uint8_t> m_scratch;
  // Kept from one sample to the next: the packet only points at the scratch
  // copy, and frames are received here before a picture takes them over.
  std::unique_ptr<AVPacket, PacketDeleter> m_packet;
  std::unique_ptr<AVFrame, FrameDeleter> m_received;
  bool m_opened = false;
  bool m_keyFrameSeen = false;
  bool m_waitingForI = false;
};
