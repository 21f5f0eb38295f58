// H.264 sequence parameter set with its VUI timing (ITU-T H.264 7.3.2.1, E.1.1).
#include <climits>
#include <vector>

#include "parse/buffer_bits.h"
#include "parse/video_params.h"

namespace {

// Drops emulation-prevention bytes: 00 00 03 becomes 00 00. The tail that
// cannot hold a triple is copied as it is, byte for byte.
unsigned Unescape(const BYTE* in, unsigned length, BYTE* out) {
  // out needs room for length bytes, as the result is never longer than the input. For example 00
  // 00 03 01 becomes 00 00 01 and the result is 3.
  unsigned n = 0, i = 0;
  while (i + 3 <= length) {
    if (in[i] == 0 && in[i + 1] == 0 && in[i + 2] == 3) {
      out[n++] = 0;
      out[n++] = 0;
      i += 3;
    } else {
      out[n++] = in[i++];
    }
  }
  while (i < length) out[n++] = in[i++];
  return n;
}

// Reads a scaling list only to move *pos behind it. Once next becomes 0 the remaining entries
// repeat the last value and take no bits: a first delta of -8 gives (8 - 8 + 256) % 256 = 0 and
// ends the reading at once.
void SkipScalingList(const BYTE* b, unsigned len, unsigned* pos, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    if (next != 0) {
      LONG delta = ReadBufferSe(b, len, pos);
      next = (last + delta + 256) % 256;
    }
    last = next == 0 ? last : next;
    if (*pos >= len * 8u) return;
  }
}

}  // namespace

// Ticks per second times 10000, rounded down: 60000 / 1001 gives 599400. The product is formed in
// 64 bits because it can exceed 32, and a result too large for int is held at INT_MAX. A zero in
// either value gives 0.
int FrameRateFromTiming(DWORD timeScale, DWORD unitsPerTick) {
  if (timeScale < 1 || unitsPerTick < 1) return 0;
  uint64_t rate = uint64_t(timeScale) * 10000u / unitsPerTick;
  return rate > uint64_t(INT_MAX) ? INT_MAX : int(rate);
}

// The payload starts at the profile byte, without the NAL unit header. Returns the bit position
// reached in the unescaped data, the end position when the data runs out, or 0 when there are
// fewer than three bytes.
unsigned ParseAvcSps(VideoParams* out, const BYTE* payload, unsigned length) {
  if (payload == nullptr || length < 3) return 0;
  std::vector<BYTE> work(length);
  const unsigned len = Unescape(payload, length, work.data());
  const BYTE* b = work.data();
  const unsigned endBit = len * 8u;
  auto ue = [&](unsigned* p) { return ReadBufferUe(b, len, p); };
  auto bits = [&](unsigned* p, int n) { return ReadBufferBits(b, len, p, n); };

  // Cleared first, so that an early return doesn't leave the timing of an earlier parameter set
  // behind.
  out->frameRate = 0;
  out->timeScale = 0;
  out->unitsPerTick = 0;

  const int profileIdc = b[0];
  // Profile, constraint flags and level take a byte each.
  unsigned pos = 24;
  ue(&pos);  // seq_parameter_set_id
  if (profileIdc >= 100) {
    DWORD chromaFormat = ue(&pos);
    if (chromaFormat == 3) pos += 1;  // separate_colour_plane_flag
    ue(&pos);                         // bit_depth_luma_minus8
    ue(&pos);                         // bit_depth_chroma_minus8
    pos += 1;                         // qpprime_y_zero_transform_bypass_flag
    if (bits(&pos, 1)) {              // seq_scaling_matrix_present_flag
      int lists = chromaFormat != 3 ? 8 : 12;
      // The first six lists have 16 entries, the others 64.
      for (int i = 0; i < lists && pos < endBit; ++i)
        if (bits(&pos, 1)) SkipScalingList(b, len, &pos, i < 6 ? 16 : 64);
    }
  }
  ue(&pos);  // log2_max_frame_num_minus4
  DWORD pocType = ue(&pos);
  if (pocType == 0) {
    ue(&pos);
  } else if (pocType == 1) {
    pos += 1;
    ue(&pos);
    ue(&pos);
    DWORD cycle = ue(&pos);
    // The position test ends the loop when a damaged count asks for more entries than the data
    // holds.
    for (DWORD i = 0; i < cycle && pos < endBit; ++i) ue(&pos);
  }
  ue(&pos);  // num_ref_frames
  pos += 1;  // gaps_in_frame_num_value_allowed_flag
  DWORD widthMbs = ue(&pos) + 1;
  DWORD heightUnits = ue(&pos) + 1;
  DWORD frameMbsOnly = bits(&pos, 1);
  // A code cut off by the end leaves pos at endBit, and the one-bit read after it then steps
  // beyond. This test therefore catches truncation in any field so far, before a size is stored.
  if (pos > endBit) return endBit;
  out->width = int(widthMbs * 16);
  // Without frame_mbs_only the height counts field units, so it doubles: 34 units give 2 * 34 * 16
  // = 1088, as do 68 units with the flag set.
  out->height = int((2 - frameMbsOnly) * heightUnits * 16);
  if (!frameMbsOnly) pos += 1;  // mb_adaptive_frame_field_flag
  pos += 1;                     // direct_8x8_inference_flag
  if (bits(&pos, 1)) {          // frame_cropping_flag: offsets read, not applied
    for (int i = 0; i < 4; ++i) ue(&pos);
  }
  if (!bits(&pos, 1) || pos > endBit) return pos > endBit ? endBit : pos;  // no VUI

  if (bits(&pos, 1)) {  // aspect_ratio_info_present_flag
    DWORD idc = bits(&pos, 8);
    if (idc == 255) pos += 32;  // sar_width, sar_height
    if (pos > endBit) return endBit;
    out->aspect = int(idc);
  }
  if (bits(&pos, 1)) pos += 1;  // overscan_info_present_flag, overscan_appropriate_flag
  if (bits(&pos, 1)) {          // video_signal_type_present_flag
    pos += 4;
    if (bits(&pos, 1)) pos += 24;
  }
  if (bits(&pos, 1)) {  // chroma_loc_info_present_flag
    ue(&pos);
    ue(&pos);
  }
  if (!bits(&pos, 1) || pos > endBit) return pos > endBit ? endBit : pos;  // no timing
  DWORD unitsPerTick = bits(&pos, 32);
  DWORD timeScale = bits(&pos, 32);
  pos += 1;  // fixed_frame_rate_flag
  // The timing is stored only if both 32-bit values and the flag lay inside the data.
  if (pos > endBit) return endBit;
  out->unitsPerTick = int(unitsPerTick);
  out->timeScale = int(timeScale);
  out->frameRate = FrameRateFromTiming(timeScale, unitsPerTick);
  return pos;
}
