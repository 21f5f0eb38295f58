// Uncompressed input frames wrapped as pictures without copying.
#pragma once

#include "TvideoSource.h"

// open fixes the format for the whole stream, and decode reads the members below without checking
// that open succeeded.
class TvideoSourceUncompressed : public TvideoSource {
 public:
  explicit TvideoSourceUncompressed(TffDecoderBase* owner) : TvideoSource(owner) {}

  CString name() const override { return u"uncompressed"; }
  bool open(const AM_MEDIA_TYPE* mt, int codecId, DWORD fourcc, int width, int height) override;
  int decode(TvideoPreset* preset, const uint8_t* data, int length, int* bytesUsed, bool* gotPicture,
             IMediaSample* sample) override;

  uint32_t inputCsp() const { return m_csp; }
  int inputStride() const { return m_stride; }

 private:
  uint32_t m_csp = 0;
  // Bytes from one row to the next, in the first plane for planar formats; decode derives the
  // smallest acceptable sample from it.
  int m_stride = 0;
  int m_bitCount = 0;
  int m_width = 0;
  int m_height = 0;
};
