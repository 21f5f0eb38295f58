/*
 * Converts pictures between the formats other programs exchange and ClipboardImage, whose rows run
 * top first. Packed DIBs and BMP files share one decoder, DecodeDib; a BMP adds a file header that
 * says where the pixels start. PNG goes through libpng's simplified interface in both directions.
 * A picture that is malformed, too large or of an unsupported kind comes back as nullopt, never
 * half decoded. The writers build a 32-bit DIB, and the BMP writer puts a file header before that
 * same DIB. Nothing is kept between calls.
 */
#include "display/clipboard_images.h"

#include <png.h>

#include <cstring>

#include "base/unicode.h"

namespace pelko::display {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kRgb = 0, kBitfields = 3;

uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
// The top byte is cast before the shift because a value of 0x80 or more would reach the sign bit
// of an int. Neither reader checks bounds; callers do so first.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The sides are tested before the product, which therefore stays small. 32767 x 2048 is just
// within the pixel limit, 32767 x 2049 is refused.
bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxClipboardSide && height <= kMaxClipboardSide &&
         width * height <= kMaxClipboardPixels;
}

// The value of a colour channel under a bit mask, scaled to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // Without this test the search for the lowest set bit would never end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t max = mask >> shift;
  // A ten-bit mask 0x3FF00000 has shift 20 and max 1023, so a field of 512 becomes 512 * 255 /
  // 1023 = 127. The 64-bit factor keeps wide masks from overflowing.
  return static_cast<uint32_t>(((pixel & mask) >> shift) * 255ull / max);
}

// A DIB's header at `header` and its pixels at `pixels` (an offset into the
// same buffer, or 0: right after the header, masks and palette).
std::optional<ClipboardImage> DecodeDib(std::span<const uint8_t> data, size_t header, size_t pixels) {
  if (header + 4 > data.size()) return std::nullopt;
  const uint8_t* h = data.data() + header;
  const uint32_t headerSize = Le32(h);
  // The header states its own size, so this must hold before any further field is read.
  if (headerSize < kCoreHeaderSize || headerSize > data.size() - header) return std::nullopt;
  int64_t width = 0, height = 0;
  uint32_t bitCount = 0, compression = kRgb, colorsUsed = 0;
  size_t paletteEntry = 4;
  if (headerSize == kCoreHeaderSize) {
    width = Le16(h + 4);
    // Height is read as signed here too, so a negative one means top-down rows as in the larger
    // header. Width stays unsigned.
    height = static_cast<int16_t>(Le16(h + 6));
    bitCount = Le16(h + 10);
    paletteEntry = 3;
  } else {
    if (headerSize < kInfoHeaderSize) return std::nullopt;
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bitCount = Le16(h + 14);
    compression = Le32(h + 16);
    colorsUsed = Le32(h + 32);
  }
  const bool topDown = height < 0;
  // Height is 64 bits wide, so even the lowest 32-bit value can be negated.
  if (topDown) height = -height;
  if (!SizeAllowed(width, height)) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
  size_t after = header + headerSize;
  uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (compression == kBitfields) {
    if (bitCount != 32) return std::nullopt;
    // Version 4 and 5 headers hold the masks; an info header is followed by them.
    const uint8_t* m = h + 40;
    if (headerSize == kInfoHeaderSize) {
      if (after + 12 > data.size()) return std::nullopt;
      m = data.data() + after;
      after += 12;
    } else if (headerSize < 52) {
      return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) masks[i] = Le32(m + 4 * i);
  } else if (compression != kRgb) {
    return std::nullopt;
  }
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    // Zero colours used means a full palette, 16 entries at 4 bits. A larger count than the depth
    // can address is refused, which also bounds the loop.
    const uint32_t entries = colorsUsed != 0 ? colorsUsed : 1u << bitCount;
    if (entries > (1u << bitCount) || after + static_cast<size_t>(entries) * paletteEntry > data.size())
      return std::nullopt;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* p = data.data() + after + i * paletteEntry;
      palette.push_back(p[2] << 16 | p[1] << 8 | p[0]);
    }
    after += entries * paletteEntry;
  }
  if (pixels == 0) pixels = after;
  // Rows are padded to four bytes: three 24-bit pixels are 72 bits, giving a stride of 12.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap. Data too short for its stated
  // size is refused before the pixels are allocated.
  if (pixels > data.size() || stride * static_cast<uint64_t>(height) > data.size() - pixels) return std::nullopt;

  ClipboardImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width * height));
  for (int y = 0; y < image.height; ++y) {
    // Bottom-up data stores the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const uint8_t* row = data.data() + pixels + stride * static_cast<uint64_t>(topDown ? y : image.height - 1 - y);
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      switch (bitCount) {
        case 32: {
          const uint32_t v = Le32(row + 4 * x);
          out[x] = Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
          break;
        }
        case 24:
          out[x] = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
          break;
        default: {
          const int perByte = 8 / bitCount;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 4 takes the high half of
          // byte 2 and x = 5 the low half.
          const uint32_t index =
              (row[x / perByte] >> ((perByte - 1 - x % perByte) * bitCount)) & ((1u << bitCount) - 1);
          // A palette may be shorter than the depth allows; an index beyond it becomes black.
          out[x] = index < palette.size() ? palette[index] : 0;
        }
      }
    }
  }
  return image;
}

}  // namespace

std::optional<ClipboardImage> ImageFromPackedDib(std::span<const uint8_t> data) { return DecodeDib(data, 0, 0); }

std::optional<ClipboardImage> ImageFromBmpFile(std::span<const uint8_t> data) {
  if (data.size() < kFileHeaderSize || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const uint32_t offset = Le32(data.data() + 10);
  // The offset must clear both headers, at least 26 bytes. This also rules out 0, which DecodeDib
  // would take as "right after the header"; the upper bound is checked there.
  if (offset < kFileHeaderSize + kCoreHeaderSize) return std::nullopt;
  return DecodeDib(data, kFileHeaderSize, offset);
}

std::optional<ClipboardImage> ImageFromPng(std::span<const uint8_t> data) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
  // So far just the PNG header has been read, so an oversized picture is refused before its buffer
  // is allocated. The early return must free libpng's reader itself.
  if (!SizeAllowed(png.width, png.height)) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, bgra.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  ClipboardImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Transparent parts are laid on white, as a picture pasted on a page.
    const uint8_t* p = &bgra[4 * i];
    const uint32_t a = p[3];
    // Adding 127 rounds to nearest. Alpha 255 gives back c, alpha 0 gives 255, and black at alpha
    // 128 gives 127.
    auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    image.pixels[i] = over(p[2]) << 16 | over(p[1]) << 8 | over(p[0]);
  }
  return image;
}

std::u16string TextFromUtf8(std::span<const uint8_t> data) {
  const auto* chars = reinterpret_cast<const char*>(data.data());
  // The length is bounded by the data, so a missing NUL is no problem.
  return PelkoUtf8ToUtf16(std::string_view(chars, strnlen(chars, data.size())));
}

// Expects pixels to hold width * height values. Rows of 32-bit pixels need no padding, so they
// follow each other directly.
std::vector<uint8_t> PackedDibOf(const ClipboardImage& image) {
  std::vector<uint8_t> out;
  out.reserve(kInfoHeaderSize + image.pixels.size() * 4);
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<uint32_t>(image.width));
  Put32(out, static_cast<uint32_t>(image.height));  // bottom-up
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kRgb);
  Put32(out, static_cast<uint32_t>(image.pixels.size() * 4));
  // Resolution and colour counts stay zero; these 16 bytes complete the 40-byte header.
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y)
    for (int x = 0; x < image.width; ++x) Put32(out, image.pixels[static_cast<size_t>(y) * image.width + x]);
  return out;
}

std::vector<uint8_t> BmpFileOf(const ClipboardImage& image) {
  const std::vector<uint8_t> dib = PackedDibOf(image);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<uint32_t>(kFileHeaderSize + dib.size()));
  Put32(out, 0);
  // The pixels start at 14 + 40 = 54; a 2 x 2 picture makes a file of 70 bytes.
  Put32(out, static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

std::vector<uint8_t> PngOf(const ClipboardImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bgra(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t v = image.pixels[i];
    bgra[4 * i] = v & 0xFF;
    bgra[4 * i + 1] = (v >> 8) & 0xFF;
    bgra[4 * i + 2] = (v >> 16) & 0xFF;
    // The top byte of a stored pixel is not alpha, so full opacity is written instead of copying
    // it.
    bgra[4 * i + 3] = 0xFF;
  }
  png_alloc_size_t size = 0;
  // With no output buffer this call just measures the size; the second one writes. A failure in
  // either gives an empty vector.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, bgra.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, bgra.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

}  // namespace pelko::display
