// An H.264 decoder for tests (libavcodec): each access unit becomes one
// RGB32 picture (top row first) with the access unit's times, so that graphs
// can end in the Video Renderer without the player's own decoder.
#pragma once

#include "streams.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class CTestH264Decoder : public CTransformFilter {
 public:
  CTestH264Decoder();
  ~CTestH264Decoder() override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
  HRESULT EndFlush() override;

 private:
  void Close();

  int m_width = 0;  // as the input type says: the buffers' size
  int m_height = 0;
  int m_outWidth = 0;  // as the pictures come out
  int m_outHeight = 0;
  REFERENCE_TIME m_frameTime = 0;
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
};
