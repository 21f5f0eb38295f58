// MPEG-4 Visual video object layer and plane headers (ISO/IEC 14496-2).
#include "parse/buffer_bits.h"
#include "parse/video_params.h"

int ParseMpeg4Vol(VideoParams* out, const BYTE* bytes, unsigned length) {
  auto bits = [&](unsigned* p, int n) { return ReadBufferBits(bytes, length, p, n); };
  out->frameRate = 0;
  out->timeScale = 0;
  out->incrementBits = 0;
  out->unitsPerTick = 0;

  unsigned pos = 9;
  // The assignment replaces the step made by the read: bit 9 is the flag, and when it is set seven
  // more bits are skipped, from 10 to 17.
  pos = bits(&pos, 1) ? 17 : 10;  // is_object_layer_identifier: verid and priority
  if (bits(&pos, 4) == 15) pos += 16;  // aspect_ratio_info: par_width, par_height
  if (bits(&pos, 1)) {                 // vol_control_parameters
    pos += 3;
    if (bits(&pos, 1)) pos += 79;  // vbv_parameters
  }
  pos += 3;  // video_object_layer_shape, marker
  DWORD resolution = bits(&pos, 16);
  out->timeScale = int(resolution);
  int incrementBits = 0;
  // Counts the bits needed for the largest tick, resolution - 1. A resolution of 25 gives 24 and 5
  // bits, 30000 gives 15; the minimum is one.
  for (DWORD v = resolution > 0 ? resolution - 1 : 0; v; v >>= 1) ++incrementBits;
  if (incrementBits < 1) incrementBits = 1;
  out->incrementBits = incrementBits;
  pos += 1;  // marker
  // Without a fixed rate, frameRate and unitsPerTick stay 0.
  if (!bits(&pos, 1)) return 0;  // fixed_vop_rate
  out->unitsPerTick = int(bits(&pos, incrementBits));
  if (out->unitsPerTick != 0) out->frameRate = FrameRateFromTiming(resolution, DWORD(out->unitsPerTick));
  return 0;
}

// Needs incrementBits from an earlier ParseMpeg4Vol on the same params, and overwrites
// unitsPerTick with this plane's own increment.
void ParseMpeg4Vop(VideoParams* out, const BYTE* bytes, unsigned length) {
  unsigned pos = 0;
  out->planeCodingType = int(ReadBufferBits(bytes, length, &pos, 2));
  // Elapsed seconds are coded as a run of ones ended by a zero; the length test stops the loop in
  // cut-off data.
  while (pos < length * 8u && ReadBufferBits(bytes, length, &pos, 1)) {
  }  // modulo_time_base
  pos += 1;  // marker
  int n = out->incrementBits < 1 ? 1 : (out->incrementBits > 16 ? 16 : out->incrementBits);
  out->unitsPerTick = int(ReadBufferBits(bytes, length, &pos, n));
}
