// The X screen as xwd dumps it, and pictures saved for a person to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The root window of the display through `xwd -root` (read by ffmpeg); empty
// when it fails.
ScreenPicture CaptureScreen(const std::string& display, int width, int height);
bool SavePng(const ScreenPicture& picture, const std::string& path);
