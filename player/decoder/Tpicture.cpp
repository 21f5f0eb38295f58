/*
 * Describes pictures by plane pointers, strides and shifts, and lays out, converts, blackens and
 * flips them. setCsp() has to come first, since the plane count, shifts and black values it
 * derives steer the other steps. The pixels belong to somebody else: to the owner in keepAlive, or
 * to the AlignedBuffer given to allocate() and convertTo(), which the caller must keep as long as
 * the picture is used.
 */
#include "Tpicture.h"

#include <cstring>
#include <utility>

#include "ColorKernels.h"
#include "ColorSpace.h"
#include "TcolorConverter.h"

namespace {
// fillBlack() writes the low byte first, so 0x8000 becomes the bytes 00 80.
constexpr uint32_t kPackedBlackPair = 0x8000;             // Y 0, chroma 128
constexpr uint32_t kPackedBlackPairChromaFirst = 0x0080;  // chroma 128, Y 0
constexpr int kPaddedStrideStep = 16;
constexpr int kPaddedStrideExtra = 32;
}  // namespace

Tpicture::Tpicture() { setCsp(0); }

Tpicture::Tpicture(uint32_t colorSpace, uint8_t* const planes[4], const ptrdiff_t strides[4], const Trect& rect,
                   bool ro, int frame, int field, std::shared_ptr<const void> owner)
    : frameType(frame), fieldType(field), rectFull(rect), rectClip(rect), keepAlive(std::move(owner)) {
  setCsp(colorSpace);
  for (int i = 0; i < 4; ++i) {
    data[i] = planes[i];
    stride[i] = strides[i];
    readOnly[i] = ro;
  }
}

void Tpicture::setCsp(uint32_t colorSpace) {
  csp = colorSpace;
  bytesPerPixel = cspBytesPerPixel(csp);
  planeCount = cspPlaneCount(csp);
  for (int i = 0; i < 4; ++i) {
    const PlaneShift s = i < 3 ? cspPlaneShifts(csp, i) : PlaneShift{0, 0};
    shiftX[i] = s.x;
    shiftY[i] = s.y;
    black[i] = 0;
  }
  if (cspIsPlanar(csp)) {
    black[1] = black[2] = 128;
  } else if (csp & CSP_UYVY) {
    black[0] = kPackedBlackPairChromaFirst;
  } else if (csp & CSP_PACKED_YUV) {
    black[0] = kPackedBlackPair;
  }
}

// Byte distance from a plane's start to the visible rectangle. For 4:2:0 with a clip at x 16, y 8
// and strides 752 and 384, luma gets 8 * 752 + 16 = 6032 and chroma 4 * 384 + 8 = 1544.
void Tpicture::computeOffsets() {
  for (int i = 0; i < 4; ++i)
    offset[i] = (rectClip.y >> shiftY[i]) * stride[i] + (rectClip.x >> shiftX[i]) * bytesPerPixel;
}

// On failure the colour space fields are already the new ones while planes and strides are still
// the old, so the picture must not be used then; convertTo() avoids this by allocating on a copy.
bool Tpicture::allocate(uint32_t colorSpace, bool exactStrides, AlignedBuffer& buffer) {
  setCsp(colorSpace);
  const int width = rectFull.dx, height = rectFull.dy;
  ptrdiff_t strides[4] = {};
  size_t total = 0;
  for (int i = 0; i < planeCount; ++i) {
    if (cspIsPlanar(csp)) {
      const int w = width >> shiftX[i];
      // Padded strides exceed the width by 17 to 32 bytes: 720 gives 45 * 16 + 32 = 752, and 360
      // gives 22 * 16 + 32 = 384.
      strides[i] = exactStrides ? w : (w / kPaddedStrideStep) * kPaddedStrideStep + kPaddedStrideExtra;
    } else {
      strides[i] = ptrdiff_t(bytesPerPixel) * width;
    }
    total += size_t(height >> shiftY[i]) * size_t(strides[i]);
  }
  if (!buffer.ensure(total)) return false;
  uint8_t* p = buffer.data();
  for (int i = 0; i < 4; ++i) {
    data[i] = i < planeCount ? p : nullptr;
    stride[i] = i < planeCount ? strides[i] : 0;
    readOnly[i] = false;
    if (i < planeCount) p += size_t(height >> shiftY[i]) * size_t(strides[i]);
  }
  computeOffsets();
  return true;
}

bool Tpicture::convertTo(uint32_t colorSpace, bool exactStrides, AlignedBuffer& buffer, TcolorConverter& converter) {
  uint32_t from = csp;
  uint8_t* planes[3] = {data[0], data[1], data[2]};
  ptrdiff_t strides[3] = {stride[0], stride[1], stride[2]};
  cspPlanesFromBase(from, rectFull.dy, planes, strides);
  cspSwapUV(from, planes, strides);
  Tpicture target = *this;
  // The target's planes lie in `buffer`, so it needs no owner. This picture keeps its own until
  // the move at the end, which holds the source planes during the conversion.
  target.keepAlive = nullptr;
  if (!target.allocate(colorSpace, exactStrides, buffer)) return false;
  const uint8_t* src[3] = {planes[0], planes[1], planes[2]};
  uint8_t* dst[3] = {target.data[0], target.data[1], target.data[2]};
  const ptrdiff_t dstStrides[3] = {target.stride[0], target.stride[1], target.stride[2]};
  converter.convert(from, src, strides, rectFull.dy, colorSpace, dst, dstStrides);
  *this = std::move(target);
  return true;
}

void Tpicture::fillBlack(const Trect& r, int plane) {
  for (int i = 0; i < planeCount; ++i) {
    // Read-only planes are skipped without notice, so filling a decoder frame changes nothing.
    if ((plane >= 0 && plane != i) || readOnly[i] || !data[i]) continue;
    const int x = r.x >> shiftX[i], y = r.y >> shiftY[i];
    const int w = r.dx >> shiftX[i], h = r.dy >> shiftY[i];
    for (int row = 0; row < h; ++row) {
      uint8_t* d = data[i] + stride[i] * (y + row) + ptrdiff_t(x) * bytesPerPixel;
      switch (bytesPerPixel) {
        case 1:
          std::memset(d, int(black[i]), size_t(w));
          break;
        case 2:
          for (int k = 0; k < w; ++k) d[2 * k] = uint8_t(black[i]), d[2 * k + 1] = uint8_t(black[i] >> 8);
          break;
        case 3:
          for (int k = 0; k < w; ++k)
            d[3 * k] = uint8_t(black[i]), d[3 * k + 1] = uint8_t(black[i] >> 8), d[3 * k + 2] = uint8_t(black[i] >> 16);
          break;
        default:
          fillWords(d, black[i], size_t(w) * 4);
          break;
      }
    }
  }
}

void Tpicture::clearBorders() {
  if (rectClip == rectFull) return;
  const Trect& f = rectFull;
  const Trect& c = rectClip;
  // Top and bottom bands span the full width, the side bands just the clip's rows, so no pixel is
  // filled twice. In 720x480 with a full-width clip of 360 rows from y 60, two bands of 60 rows
  // are filled.
  fillBlack({f.x, f.y, f.dx, c.y - f.y});
  fillBlack({f.x, c.y + c.dy, f.dx, f.y + f.dy - (c.y + c.dy)});
  fillBlack({f.x, c.y, c.x - f.x, c.dy});
  fillBlack({c.x + c.dx, c.y, f.x + f.dx - (c.x + c.dx), c.dy});
}

void Tpicture::setReadOnly(bool ro) {
  for (bool& r : readOnly) r = ro;
}

void Tpicture::normaliseBottomUp() {
  if (!(csp & CSP_FLAG_VFLIP)) return;
  csp &= ~uint32_t(CSP_FLAG_VFLIP);
  for (int i = 0; i < planeCount; ++i) {
    // For 480 rows, luma moves by 479 strides and 4:2:0 chroma by 239. With the flag cleared
    // above, a second call changes nothing.
    data[i] += stride[i] * ((rectFull.dy >> shiftY[i]) - 1);
    stride[i] = -stride[i];
  }
  computeOffsets();
}

void Tpicture::copyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, size_t bytes,
                        int rows) {
  const HotKernels& hot = hotKernels(activeKernelSet());
  for (int r = rows - 1; r >= 0; --r) hot.copyRow(dst + dstStride * r, src + srcStride * r, bytes);
}
