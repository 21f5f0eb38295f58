/*
 * Finds the codec bytes inside a media type: the format GUID picks where they start, and their
 * length comes from a field in the block or from whatever follows the fixed header. Without
 * padding the result points into the caller's format block and must not outlive it; with padding
 * it holds its own copy. A null media type, an unknown format or a length that does not fit gives
 * an empty result.
 */
#include "CodecPrivateData.h"

#include <cstring>

#include "dshow/formats.h"
#include "dshow/uuids.h"

namespace {

// {B36E107F-A938-4387-93C7-55E966757473}: a format with a 24-byte header.
constexpr GUID kFormatWithShortHeader = {0xB36E107F, 0xA938, 0x4387, {0x93, 0xC7, 0x55, 0xE9, 0x66, 0x75, 0x74, 0x73}};

constexpr size_t kWaveHeader = 18;
constexpr size_t kVideoInfoHeader = 88;
constexpr size_t kVideoInfo2Header = 112;
constexpr size_t kMpeg1LengthAt = 92, kMpeg1BytesAt = 96;
constexpr size_t kMpeg2LengthAt = 116, kMpeg2BytesAt = 132;
constexpr size_t kShortHeader = 24;

// Copied bytewise, so the field may sit at any alignment.
uint32_t readDword(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

CodecPrivateData CodecPrivateData::fromMediaType(const AM_MEDIA_TYPE* mt, size_t padding) {
  CodecPrivateData out;
  if (!mt || !mt->pbFormat) return out;
  const uint8_t* f = mt->pbFormat;
  const size_t size = mt->cbFormat;
  const uint8_t* bytes = nullptr;
  size_t length = 0;
  auto tail = [&](size_t header) {
    if (size > header) bytes = f + header, length = size - header;
  };
  // A length field counts only when the block holds that many bytes.
  auto counted = [&](size_t bytesAt, size_t count) {
    // Testing size first keeps size - bytesAt from wrapping. An MPEG-2 block of 140 bytes has 8
    // behind offset 132: a count of 8 is taken, 9 gives nothing.
    if (size >= bytesAt && count <= size - bytesAt && count) bytes = f + bytesAt, length = count;
  };
  if (mt->formattype == FORMAT_WaveFormatEx) {
    if (size >= kWaveHeader) counted(kWaveHeader, reinterpret_cast<const WAVEFORMATEX*>(f)->cbSize);
  } else if (mt->formattype == FORMAT_VideoInfo) {
    tail(kVideoInfoHeader);
  } else if (mt->formattype == FORMAT_VideoInfo2) {
    tail(kVideoInfo2Header);
  } else if (mt->formattype == FORMAT_MPEGVideo) {
    // The size guard must precede the call, because its argument already reads the length field.
    if (size >= kMpeg1BytesAt) counted(kMpeg1BytesAt, readDword(f + kMpeg1LengthAt));
  } else if (mt->formattype == FORMAT_MPEG2Video) {
    if (size >= kMpeg2BytesAt) counted(kMpeg2BytesAt, readDword(f + kMpeg2LengthAt));
  } else if (mt->formattype == kFormatWithShortHeader) {
    tail(kShortHeader);
  }
  if (!bytes) return out;
  out.m_size = length;
  if (padding) {
    out.m_owned.assign(length + padding, 0);
    std::memcpy(out.m_owned.data(), bytes, length);
    out.m_bytes = out.m_owned.data();
  } else {
    out.m_bytes = bytes;
  }
  return out;
}
