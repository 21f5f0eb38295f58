// Any bytes as a JPEG image: decoded or refused, never read past their end;
// a decoded image has the size it claims.
#include <cstddef>
#include <cstdint>

#include "JpegImages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  int width = -1, height = -1;
  BYTE* image = DecodeJpegToRgb(data, static_cast<int>(size), &width, &height);
  if (image == nullptr) {
    if (width != 0 || height != 0) __builtin_trap();
    return 0;
  }
  // Touch the last byte: the image must be as large as it says.
  volatile BYTE last = image[size_t(width) * height * 3 - 1];
  (void)last;
  delete[] image;
  return 0;
}
