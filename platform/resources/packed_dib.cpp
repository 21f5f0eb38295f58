/*
 * Checks an uncompressed bitmap held in memory as header, colour table and pixels, then gives the
 * PackedDib its own copy of the header and colours but only a pointer to the pixels, so the
 * caller's data must outlive it.
 */
#include "resources/packed_dib.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"

namespace pelko::resources {

bool ReadPackedDib(const uint8_t* data, size_t size, PackedDib& dib) {
  BITMAPINFOHEADER h{};
  if (data == nullptr || size < sizeof(h)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  std::memcpy(&h, data, sizeof(h));
  const bool knownDepth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 ||
                          h.biBitCount == 32;
  if (h.biSize < sizeof(h) || h.biSize > size || h.biCompression != BI_RGB || !knownDepth || h.biWidth <= 0 ||
      h.biHeight == 0 || h.biWidth > 0x8000 || h.biHeight > 0x8000 || h.biHeight < -0x8000) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  const size_t maxColours = h.biBitCount <= 8 ? (size_t{1} << h.biBitCount) : 0;
  const size_t colours = h.biClrUsed ? h.biClrUsed : maxColours;
  const size_t height = h.biHeight < 0 ? -static_cast<size_t>(h.biHeight) : static_cast<size_t>(h.biHeight);
  // Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, giving 32 bytes.
  const size_t stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const size_t bitsOffset = h.biSize + colours * sizeof(RGBQUAD);
  // The offset is compared first so that the subtraction cannot wrap.
  if (colours > 256 || bitsOffset > size || stride * height > size - bitsOffset) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  h.biSize = sizeof(h);
  // The colour table is padded to its full size, unused entries black.
  dib.info.assign(sizeof(h) + std::max(colours, maxColours) * sizeof(RGBQUAD), 0);
  std::memcpy(dib.info.data(), &h, sizeof(h));
  // The source's own header size is read again because h.biSize was just overwritten.
  std::memcpy(dib.info.data() + sizeof(h), data + reinterpret_cast<const BITMAPINFOHEADER*>(data)->biSize,
              colours * sizeof(RGBQUAD));
  dib.bits = data + bitsOffset;
  return true;
}

}  // namespace pelko::resources
