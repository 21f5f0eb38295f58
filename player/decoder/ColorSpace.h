// Colour-space codes of the video decoder: one format bit plus flag bits,
// and the helpers that read and normalise them.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t {
  CSP_420P = 0x1,
  CSP_422P = 0x2,
  CSP_444P = 0x4,
  CSP_411P = 0x8,
  CSP_410P = 0x10,
  CSP_YUY2 = 0x20,
  CSP_UYVY = 0x40,
  CSP_YVYU = 0x80,
  CSP_RGB32_ALT1 = 0x100,
  CSP_RGB32_ALT2 = 0x200,
  CSP_RGB32_ALT3 = 0x400,
  CSP_BGR24 = 0x800,
  CSP_RGB16_ALT1 = 0x1000,
  CSP_RGB16_ALT2 = 0x2000,
  CSP_RGB32 = 0x4000,
  CSP_RGB24 = 0x8000,
  CSP_RGB555 = 0x10000,
  CSP_RGB565 = 0x20000,
  CSP_MASK = 0x7FFFF,

  CSP_FLAG_VFLIP = 0x80000000,
  CSP_FLAG_INTERLACED = 0x40000000,
  CSP_FLAG_PLANES_FROM_BASE = 0x20000000,
  CSP_FLAG_SWAP_UV = 0x10000000,
  CSP_FLAGS = 0xF0000000,

  CSP_PLANAR = CSP_420P | CSP_422P | CSP_444P | CSP_411P | CSP_410P,
  CSP_PACKED_YUV = CSP_YUY2 | CSP_UYVY | CSP_YVYU,
  CSP_RGB_ANY = 0x3FF00,
};

struct PlaneShift {
  int x;
  int y;
};

// Bytes per pixel of plane 0; 1 for a code not in the table.
int cspBytesPerPixel(uint32_t csp);
// Shift of each plane's size against the picture's (planes 1 and 2 of the
// planar formats; 0 everywhere else).
PlaneShift cspPlaneShifts(uint32_t csp, int plane);
inline bool cspIsPlanar(uint32_t csp) { return (csp & CSP_PLANAR) != 0; }
inline int cspPlaneCount(uint32_t csp) { return cspIsPlanar(csp) ? 3 : 1; }

// The code when its format is wanted, else the first of its preference list
// that is; the code's flags are kept. 0 when none is wanted.
uint32_t cspBestMatch(uint32_t csp, uint32_t wanted);

// Derives the chroma planes of a picture held in one buffer (planar codes
// with CSP_FLAG_PLANES_FROM_BASE) and clears the flag.
void cspPlanesFromBase(uint32_t& csp, int height, uint8_t* planes[3], ptrdiff_t strides[3]);
// Bottom-up rows (CSP_FLAG_VFLIP): moves each plane to its last row, negates
// its stride and clears the flag.
void cspVerticalFlip(uint32_t& csp, uint8_t* planes[3], ptrdiff_t strides[3], int height);
// Planar codes with CSP_FLAG_SWAP_UV: exchanges planes 1 and 2 and clears the flag.
void cspSwapUV(uint32_t& csp, uint8_t* planes[3], ptrdiff_t strides[3]);
