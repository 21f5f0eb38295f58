// An AAC decoder for tests (FAAD2): ADTS frames in, 48 kHz 16-bit stereo
// PCM out with the frames' times, so that graphs can end in the audio
// renderer without the player's own decoder.
#pragma once

#include <vector>

#include "streams.h"

class CTestAacDecoder : public CTransformFilter {
 public:
  CTestAacDecoder();
  ~CTestAacDecoder() override;

  HRESULT CheckInputType(const CMediaType* in) override;
  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
  HRESULT GetMediaType(int position, CMediaType* pmt) override;
  HRESULT StartStreaming() override;
  HRESULT StopStreaming() override;
  HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
  HRESULT EndFlush() override;

  static constexpr DWORD kRate = 48000;

 private:
  void Close();

  void* m_decoder = nullptr;  // NeAACDecHandle
  bool m_initialised = false;
};
