// Pictures to and from PNG files through libpng, for the tests that compare
// what was painted with reviewed pictures or leave it for a person to look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What a written file keeps: kRgb leaves the alpha out.
enum class PngChannels { kRgb, kRgba };

// Any 8-bit PNG (RGB, RGBA, grey, palette) as 0xAARRGGBB; nullopt when it cannot be read.
std::optional<PngPicture> ReadPng(const std::string& path);
// The same for a PNG held in memory.
std::optional<PngPicture> DecodePng(const std::string& bytes);
bool WritePng(const std::string& path, const PngPicture& picture, PngChannels channels = PngChannels::kRgb);

// The pixels of two pictures of one size that have a channel more than
// tolerance apart.
int DifferingPixels(const PngPicture& a, const PngPicture& b, int tolerance = 0);
