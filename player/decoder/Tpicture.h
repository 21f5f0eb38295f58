// One video picture of the decoder: colour space, up to four planes with
// strides, full and visible rectangles, frame and field type. Copies share
// the planes; `keepAlive` holds whatever owns them (a decoder frame), so a
// copy stays valid after the decoder moves on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AlignedBuffer.h"

class TcolorConverter;

struct Trect {
  int x = 0, y = 0, dx = 0, dy = 0;
  int sarNum = 1, sarDen = 1;
  bool operator==(const Trect& o) const {
    return x == o.x && y == o.y && dx == o.dx && dy == o.dy && sarNum == o.sarNum && sarDen == o.sarDen;
  }
};

enum FrameType { FRAME_TYPE_UNKNOWN = 0, FRAME_TYPE_I = 1, FRAME_TYPE_P = 2, FRAME_TYPE_B = 3 };
enum FieldType { FIELD_TYPE_PROGRESSIVE = 1, FIELD_TYPE_INT_TFF = 8, FIELD_TYPE_INT_BFF = 16 };

class Tpicture {
 public:
  Tpicture();
  Tpicture(uint32_t csp, uint8_t* const planes[4], const ptrdiff_t strides[4], const Trect& rect, bool readOnly,
           int frameType, int fieldType, std::shared_ptr<const void> keepAlive = nullptr);

  // Stores the colour space and derives shifts, plane count, bytes per pixel and black values.
  void setCsp(uint32_t csp);
  // Lays out planes for `csp` at the full rectangle's size in `buffer`,
  // growing it when too small. False when out of memory.
  bool allocate(uint32_t csp, bool exactStrides, AlignedBuffer& buffer);
  // Converts this picture into planes for `csp` in `buffer`.
  bool convertTo(uint32_t csp, bool exactStrides, AlignedBuffer& buffer, TcolorConverter& converter);
  // plane -1: every plane.
  void fillBlack(const Trect& r, int plane = -1);
  void clearBorders();
  void setReadOnly(bool readOnly);
  // Rows stored bottom-up: each plane to its last row with a negated stride.
  void normaliseBottomUp();
  // Copies `rows` rows, last row first.
  static void copyRows(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride, size_t bytes,
                       int rows);

  uint32_t csp = 0;
  int bytesPerPixel = 1;
  int frameType = FRAME_TYPE_UNKNOWN;
  int fieldType = FIELD_TYPE_PROGRESSIVE;
  int shiftX[4] = {};
  int shiftY[4] = {};
  uint32_t black[4] = {};
  Trect rectFull;
  Trect rectClip;
  uint8_t* data[4] = {};
  bool readOnly[4] = {};
  ptrdiff_t stride[4] = {};
  ptrdiff_t offset[4] = {};
  int planeCount = 1;
  std::shared_ptr<const void> keepAlive;

 private:
  void computeOffsets();
};
