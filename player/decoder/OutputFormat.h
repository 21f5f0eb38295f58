// One output colour space the decoder offers: FourCC for biCompression (0
// for RGB), media subtype and bits per pixel.
#pragma once

#include <afx.h>

#include <cstdint>

struct OutputFormat {
  DWORD fourcc;
  GUID subtype;
  int bitCount;
};

constexpr DWORD makeFourCC(char a, char b, char c, char d) {
  return DWORD(uint8_t(a)) | (DWORD(uint8_t(b)) << 8) | (DWORD(uint8_t(c)) << 16) | (DWORD(uint8_t(d)) << 24);
}
