// MPEG-1/2 video sequence header and extensions (ISO/IEC 11172-2, 13818-2).
#include <cstdio>

#include "parse/buffer_bits.h"
#include "parse/video_params.h"

namespace {

// Frames per second times 10000, so 299700 is 29.97. Codes 0, 14 and 15 give 0, meaning no known
// rate; the 4-bit code cannot index past the table.
const int kFrameRateTable[16] = {0,      239760, 240000, 250000, 299700, 300000, 500000, 599400,
                                 600000, 150000, 50000,  100000, 120000, 150000, 0,      0};

}  // namespace

// bytes starts behind the start code. The fields read take 12 + 12 + 4 + 4 + 18 = 50 bits, which
// puts the marker at bit 0x20 of byte 6. On failure out is left untouched.
int ParseMpegSequenceHeader(VideoParams* out, const BYTE* bytes, unsigned length) {
  // The fields up to the marker bit behind bit_rate_value take 7 bytes.
  if (length < 7 || !(bytes[6] & 0x20)) {
    std::fputs("missing marker bit!\n", stderr);
    return 1;
  }
  unsigned pos = 0;
  // Stands until a sequence extension clears it.
  out->mpeg1 = 1;
  out->width = int(ReadBufferBits(bytes, length, &pos, 12));
  out->height = int(ReadBufferBits(bytes, length, &pos, 12));
  out->aspect = int(ReadBufferBits(bytes, length, &pos, 4));
  out->frameRateCode = int(ReadBufferBits(bytes, length, &pos, 4));
  out->frameRate = kFrameRateTable[out->frameRateCode];
  out->bitRate = int(ReadBufferBits(bytes, length, &pos, 18));
  out->pictureStructure = 3;
  out->fieldRepeat = 100;
  return 0;
}

int ParseMpegExtension(VideoParams* out, const BYTE* bytes, unsigned length) {
  if (length < 1) return 0;
  switch (bytes[0] >> 4) {
    case 1: {  // sequence extension
      if (length < 4) return 1;
      // Rejects a zero chroma format, a missing marker bit and any size extension bits, so the
      // 12-bit width and height remain complete.
      if ((bytes[1] & 0x06) == 0 || (bytes[1] & 1) || (bytes[2] & 0xE0) || !(bytes[3] & 1)) return 1;
      out->mpeg1 = 0;
      out->progressiveSequence = (bytes[1] >> 3) & 1;
      return 0;
    }
    case 8: {  // picture coding extension
      if (length < 5) return 0;
      out->pictureStructure = bytes[2] & 3;
      out->topFieldFirst = bytes[3] >> 7;
      out->repeatFirstField = (bytes[3] >> 1) & 1;
      out->progressiveFrame = bytes[4] >> 7;
      out->fieldRepeat = 100;
      if (out->repeatFirstField) {
        // Relies on a sequence extension parsed earlier. The values are percentages of a frame's
        // time: 150 is three fields, 200 and 300 are whole frames repeated.
        if (out->progressiveSequence)
          out->fieldRepeat = out->topFieldFirst ? 300 : 200;
        else if (out->progressiveFrame)
          out->fieldRepeat = 150;
      }
      // A single field lasts half a frame, so 100 becomes 50.
      if (out->pictureStructure != 3) out->fieldRepeat /= 2;
      return 0;
    }
    default:
      return 0;
  }
}
