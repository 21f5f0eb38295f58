#include "screen_capture.h"

#include <png.h>

#include <cstdio>

#include "xvfb_session.h"

ScreenPicture CaptureScreen(const std::string& display, int width, int height) {
  ScreenPicture picture;
  // ffmpeg reads xwd's dump whatever visual the windows on the screen have.
  const ToolResult dump = RunTool({"sh", "-c",
                                   "f=$(mktemp --suffix=.xwd) && xwd -root -silent -display " + display +
                                       " -out \"$f\" && ffmpeg -loglevel error -i \"$f\" -f rawvideo -pix_fmt rgb24 -;"
                                       " s=$?; rm -f \"$f\"; exit $s"});
  const std::string& rgb = dump.out;
  if (dump.exitCode != 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<uint8_t>(rgb[3 * i]) << 16 | static_cast<uint8_t>(rgb[3 * i + 1]) << 8 |
                        static_cast<uint8_t>(rgb[3 * i + 2]);
  return picture;
}

bool SavePng(const ScreenPicture& picture, const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width);
  png.height = static_cast<png_uint_32>(picture.height);
  png.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> opaque(picture.pixels);
  for (uint32_t& p : opaque) p |= 0xFF000000u;
  return !opaque.empty() && png_image_write_to_file(&png, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}
