// AC-3 sync frames, for telling AC-3 in private stream 1 apart.
#include "parse/ts_demux.h"

// Returns the frame's length in bytes, or 0 for a bad header. Reads b[0] to b[5], so the caller
// must have six bytes.
int A52FrameSize(const BYTE* b) {
  static const int kRates[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160,
                                 192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (b[0] != 0x0B || b[1] != 0x77) return 0;
  if ((b[5] >> 3) >= 12) return 0;
  const int code = b[4] & 0x3F;
  if (code >= 38) return 0;
  const int rate = kRates[code / 2];
  switch (b[4] >> 6) {
    case 0: return 4 * rate;
    // At 44.1 kHz the odd code of a pair is one 16-bit word longer: 384 kbit/s gives 2 * 835 =
    // 1670 bytes for code 28 and 1672 for 29.
    case 1: return 2 * (320 * rate / 147 + (code & 1));
    case 2: return 6 * rate;
    default: return 0;
  }
}

int A52CountFrames(TsParser*, const BYTE* bytes, int length) {
  if (!bytes || length < 8) return 0;
  int frames = 0;
  for (int i = 0; i <= length - 8;) {
    if (bytes[i] == 0x0B && bytes[i + 1] == 0x77) {
      int size = A52FrameSize(bytes + i);
      // 3840 is the largest size the table can give, 6 * 640.
      if (size >= 7 && size <= 3840) {
        ++frames;
        // Jumping over the whole frame keeps sync patterns inside its data from being counted.
        i += size;
        continue;
      }
    }
    ++i;
  }
  return frames;
}
