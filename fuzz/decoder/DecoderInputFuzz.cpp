// The decoder's readers of outside input: the sequence-header reader, the
// private data of a format block and the libavcodec source fed random
// access units. The first byte chooses which.
#include <streams.h>

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "CodecPrivateData.h"
#include "OutputFormat.h"
#include "SequenceHeader.h"
#include "TglobalSettingsVideo.h"
#include "TvideoSource.h"
#include "dshow/uuids.h"

namespace {

const GUID kFormatTypes[] = {FORMAT_VideoInfo, FORMAT_VideoInfo2, FORMAT_MPEGVideo, FORMAT_MPEG2Video,
                             FORMAT_WaveFormatEx,
                             {0xB36E107F, 0xA938, 0x4387, {0x93, 0xC7, 0x55, 0xE9, 0x66, 0x75, 0x74, 0x73}}};

void SequenceHeader(const uint8_t* data, size_t size, bool mpeg2) {
  // An exact-size copy: a read past the input shows.
  std::vector<uint8_t> bytes(data, data + size);
  int w, h, ax, ay;
  readSequenceHeader(mpeg2, bytes.data(), bytes.size(), &w, &h, &ax, &ay);
}

void PrivateData(const uint8_t* data, size_t size, int kind) {
  std::vector<uint8_t> block(data, data + size);
  AM_MEDIA_TYPE mt = {};
  mt.formattype = kFormatTypes[kind % 6];
  mt.cbFormat = ULONG(block.size());
  mt.pbFormat = block.empty() ? nullptr : block.data();
  const CodecPrivateData copied = CodecPrivateData::fromMediaType(&mt, 64);
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < copied.size(); ++i) sink = sink ^ copied.bytes()[i];
  // An H.264 source opened on it as an AVC1 stream takes the bytes as extradata.
  auto source =
      TvideoSource::create(nullptr, &mt, CODEC_ID_H264, makeFourCC('a', 'v', 'c', '1'), 320, 240);
  (void)source;
}

// Units: two header bytes (bit 7 sync point, bit 6 preroll, then a 14-bit
// length) and the unit's bytes; the first unit is always a sync point.
void AccessUnits(const uint8_t* data, size_t size) {
  auto source = TvideoSource::create(nullptr, nullptr, CODEC_ID_H264, makeFourCC('H', '2', '6', '4'), 320, 240);
  if (!source) return;
  bool first = true;
  while (size >= 2) {
    const size_t length = std::min(size - 2, (size_t(data[0] & 0x3F) << 8) | data[1]);
    std::vector<uint8_t> unit(data + 2, data + 2 + length);
    CMediaSample sample(nullptr, nullptr, nullptr);
    sample.SetSyncPoint(first || (data[0] & 0x80));
    sample.SetPreroll((data[0] & 0x40) != 0);
    int used = 0;
    bool got = false;
    source->decode(nullptr, unit.data(), int(unit.size()), &used, &got, &sample);
    if (got) {
      const Tpicture& p = *source->lastPicture();
      volatile uint8_t sink = p.data[0][p.stride[0] * (p.rectFull.dy - 1) + p.rectFull.dx - 1];
      (void)sink;
    }
    first = false;
    data += 2 + length;
    size -= 2 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  switch (mode % 4) {
    case 0: SequenceHeader(data + 1, size - 1, mode & 4); break;
    case 1: PrivateData(data + 1, size - 1, mode >> 2); break;
    default: AccessUnits(data + 1, size - 1); break;
  }
  return 0;
}
