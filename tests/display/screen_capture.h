// The X screen as xwd dumps it; WritePng saves it for a person to look at.
#pragma once

#include <string>

#include "png_picture.h"

// Its pixels are 0x00RRGGBB: the screen has no alpha.
using ScreenPicture = PngPicture;

// The root window of the display through `xwd -root` (read by ffmpeg); empty
// when it fails.
ScreenPicture CaptureScreen(const std::string& display, int width, int height);
