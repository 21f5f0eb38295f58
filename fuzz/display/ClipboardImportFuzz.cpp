// Another program's clipboard data: the first byte picks the reader (PNG,
// BMP file, packed DIB, UTF-8 text), the rest is the data. A picture that
// decodes has exactly width x height pixels and survives the way back out.
#include <cstdint>
#include <cstdlib>

#include "display/clipboard_images.h"

using namespace pelko::display;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::optional<ClipboardImage> image;
  switch (data[0] % 4) {
    case 0: image = ImageFromPng(rest); break;
    case 1: image = ImageFromBmpFile(rest); break;
    case 2: image = ImageFromPackedDib(rest); break;
    default: TextFromUtf8(rest); return 0;
  }
  if (!image) return 0;
  if (image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != static_cast<size_t>(image->width) * image->height)
    std::abort();
  const std::optional<ClipboardImage> back = ImageFromPackedDib(PackedDibOf(*image));
  if (!back || back->pixels != image->pixels) std::abort();
  return 0;
}
