/*
 * Runs xwd and ffmpeg in one shell command and packs the raw RGB bytes into one integer per pixel.
 */
#include "screen_capture.h"

#include "xvfb_session.h"

ScreenPicture CaptureScreen(const std::string& display, int width, int height) {
  ScreenPicture picture;
  // ffmpeg reads xwd's dump whatever visual the windows on the screen have.
  const ToolResult dump = RunTool({"sh", "-c",
                                   "f=$(mktemp --suffix=.xwd) && xwd -root -silent -display " + display +
                                       " -out \"$f\" && ffmpeg -loglevel error -i \"$f\" -f rawvideo -pix_fmt rgb24 -;"
                                       " s=$?; rm -f \"$f\"; exit $s"});
  const std::string& rgb = dump.out;
  // An 800x600 screen must give exactly 1,440,000 bytes, so the loop below never reads past the
  // end.
  if (dump.exitCode != 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  // Without the uint8_t casts a signed char of 0x80 or more would sign-extend over the other
  // channels; bytes 28 A0 C8 give 0x28A0C8.
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<uint8_t>(rgb[3 * i]) << 16 | static_cast<uint8_t>(rgb[3 * i + 1]) << 8 |
                        static_cast<uint8_t>(rgb[3 * i + 2]);
  return picture;
}
