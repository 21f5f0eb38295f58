// A packed DIB (a header, its colour table, then the bits) as bitmap
// resources and .bmp files hold it (layer-internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bitmapinfo.h"

namespace pelko::resources {

struct PackedDib {
  // A BITMAPINFO with a 40-byte header whatever header the data had (the V4
  // and V5 headers of newer .bmp files add fields the layer does not use).
  std::vector<uint8_t> info;
  const uint8_t* bits = nullptr;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  const BITMAPINFOHEADER& Header() const { return Info()->bmiHeader; }
  int Width() const { return Header().biWidth; }
  int Height() const { return Header().biHeight < 0 ? -Header().biHeight : Header().biHeight; }
};

// Reads a packed DIB of BI_RGB pixels; false (ERROR_INVALID_DATA) when the
// data is short, compressed or of no size.
bool ReadPackedDib(const uint8_t* data, size_t size, PackedDib& dib);

}  // namespace pelko::resources
