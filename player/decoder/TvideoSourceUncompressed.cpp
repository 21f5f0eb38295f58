/*
 * Turns raw video samples into pictures that point straight at the sample's memory. open maps the
 * codec id to a colour space and works out the row stride; decode checks each sample against that
 * layout and wraps it as an intra, progressive picture. Nothing is kept between samples except the
 * last picture, so decode relies only on a successful open.
 */
#include "TvideoSourceUncompressed.h"

#include "ColorSpace.h"
#include "TglobalSettingsVideo.h"

bool TvideoSourceUncompressed::open(const AM_MEDIA_TYPE*, int codecId, DWORD, int width, int height) {
  switch (codecId) {
    case CODEC_ID_RAW_YUY2: m_csp = CSP_YUY2; break;
    case CODEC_ID_RAW_RGB24: m_csp = CSP_FLAG_VFLIP | CSP_RGB24, m_bitCount = 24; break;
    case CODEC_ID_RAW_RGB32: m_csp = CSP_FLAG_VFLIP | CSP_RGB32, m_bitCount = 32; break;
    case CODEC_ID_RAW_RGB555: m_csp = CSP_FLAG_VFLIP | CSP_RGB555, m_bitCount = 16; break;
    case CODEC_ID_RAW_RGB565: m_csp = CSP_FLAG_VFLIP | CSP_RGB565, m_bitCount = 16; break;
    case CODEC_ID_RAW_YV12: m_csp = CSP_FLAG_PLANES_FROM_BASE | CSP_420P; break;
    case CODEC_ID_RAW_YVYU: m_csp = CSP_YVYU; break;
    case CODEC_ID_RAW_UYVY: m_csp = CSP_UYVY; break;
    case CODEC_ID_RAW_IYUV: m_csp = CSP_FLAG_PLANES_FROM_BASE | CSP_FLAG_SWAP_UV | CSP_420P; break;
    default: return false;
  }
  if (width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  // RGB rows are padded to a multiple of four bytes: 5 pixels at 24 bits give (120 + 31) / 8 = 18,
  // masked down to 16 for 15 bytes of pixels.
  m_stride = (m_csp & CSP_RGB_ANY) ? ((width * m_bitCount + 31) / 8) & ~3 : width * cspBytesPerPixel(m_csp);
  return true;
}

int TvideoSourceUncompressed::decode(TvideoPreset*, const uint8_t* data, int length, int* bytesUsed, bool* gotPicture,
                                     IMediaSample*) {
  *bytesUsed = length;
  *gotPicture = false;
  // A frame shorter than its format would have the picture read past the sample.
  int64_t needed = int64_t(m_stride) * m_height;
  // Two chroma planes follow at half stride and half height: stride 720 and height 480 need 345600
  // + 2 * 360 * 240 = 518400 bytes.
  if (cspIsPlanar(m_csp)) needed += 2 * int64_t(m_stride >> 1) * (m_height >> 1);
  if (!data || length < needed) return 1;
  uint8_t* planes[4] = {const_cast<uint8_t*>(data), nullptr, nullptr, nullptr};
  const ptrdiff_t strides[4] = {m_stride, 0, 0, 0};
  // Only the first plane's address and stride are passed, and they refer to the caller's buffer,
  // so the pixels are valid only as long as that buffer is.
  m_lastPicture = std::make_unique<Tpicture>(m_csp, planes, strides, m_visible, true, FRAME_TYPE_I,
                                             FIELD_TYPE_PROGRESSIVE);
  *gotPicture = true;
  return 0;
}
