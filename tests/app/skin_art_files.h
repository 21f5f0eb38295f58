// The skin art's files as the build drew them, read here on their own (BMP
// rows; zlib for the packed ones) to compare painted pixels with.
#pragma once

#include <windows.h>

#include <vector>

struct ArtPicture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // top row first
  COLORREF At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The picture of art id (its .bmp file, else its packed .bin file).
ArtPicture ReadArt(unsigned id);
