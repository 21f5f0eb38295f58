// The clipboard's pictures and text as other programs exchange them: packed
// DIBs (CF_DIB), BMP files, PNG and UTF-8. Everything read here may come from
// another program, so every size is checked before anything is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelko::display {

struct ClipboardImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// The largest picture taken from outside (pixels); larger ones are refused.
constexpr int64_t kMaxClipboardPixels = 64 * 1024 * 1024;
constexpr int kMaxClipboardSide = 32767;

std::optional<ClipboardImage> ImageFromPackedDib(std::span<const uint8_t> data);
std::optional<ClipboardImage> ImageFromBmpFile(std::span<const uint8_t> data);
std::optional<ClipboardImage> ImageFromPng(std::span<const uint8_t> data);
// Text up to the first NUL; invalid sequences become U+FFFD.
std::u16string TextFromUtf8(std::span<const uint8_t> data);

// A 32-bit bottom-up packed DIB, as Windows gives CF_DIB of a screen bitmap.
std::vector<uint8_t> PackedDibOf(const ClipboardImage& image);
std::vector<uint8_t> BmpFileOf(const ClipboardImage& image);
std::vector<uint8_t> PngOf(const ClipboardImage& image);

}  // namespace pelko::display
