/*
 * Decodes the fixed first fields of the header and turns the aspect code into a display ratio. The
 * code is read differently for the two standards: MPEG-2 names the picture's ratio, MPEG-1 the
 * shape of one pel.
 */
#include "SequenceHeader.h"

#include "BitReader.h"
#include "Fractions.h"

namespace {

// Start code, width, height and aspect code: 60 bits.
constexpr size_t kHeaderBytes = 8;

// Pel aspect ratios of ISO/IEC 11172-2 for codes 1 to 14.
constexpr double kPelAspect[16] = {1.0,    1.0,    0.6735, 0.7031, 0.7615, 0.8055, 0.8437, 0.8935,
                                   0.9157, 0.9815, 1.0255, 1.0695, 1.0950, 1.1575, 1.2015, 1.0};

}  // namespace

bool readSequenceHeader(bool mpeg2, const uint8_t* bytes, size_t length, int* width, int* height, int* aspectX,
                        int* aspectY) {
  if (!bytes || length < kHeaderBytes) return false;
  BitReader bits(bytes, length * 8);
  // The start code is skipped without being compared, so `bytes` must already point at it.
  bits.skip(32);
  const int w = int(bits.read(12));
  const int h = int(bits.read(12));
  const int code = int(bits.read(4));
  *width = w;
  *height = h;
  if (mpeg2) {
    switch (code) {
      case 1: *aspectX = w, *aspectY = h; break;
      case 2: *aspectX = 4, *aspectY = 3; break;
      case 3: *aspectX = 16, *aspectY = 9; break;
      case 4: *aspectX = 221, *aspectY = 100; break;
      default: *aspectX = 1, *aspectY = 1; break;
    }
    return true;
  }
  if (code == 0 || code == 15 || h == 0) {
    *aspectX = *aspectY = 1;
    return true;
  }
  // The table holds pel height over width, hence the division. For 352x240 and code 12 this gives
  // 133942 to 100000, which reduceFraction brings to 15:11.
  int64_t num = int64_t(double(w) / (kPelAspect[code] * h) * 100000);
  int64_t den = 100000;
  reduceFraction(&num, &den, 30);
  *aspectX = int(num);
  *aspectY = int(den);
  return true;
}
