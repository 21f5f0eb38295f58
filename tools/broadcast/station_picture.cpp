#include "station_picture.h"

#include <algorithm>
#include <cstdio>

namespace broadcast {

void PaintStationPicture(Picture& picture, const std::string& name, const std::string& clock, int64_t index,
                         const PictureStyle& style) {
  const int w = picture.width, h = picture.height;
  // A diagonal luma ramp that scrolls by 2 pixels a picture: motion in every macroblock.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture.y[y * w + x] = static_cast<uint8_t>(40 + ((x + y + index * 2) % 128) / 2);
  std::fill(picture.u.begin(), picture.u.end(), 128);
  std::fill(picture.v.begin(), picture.v.end(), 128);

  picture.FillRect(0, 0, w, 32, 90, style.cb, style.cr);
  DrawText(picture, 8, 9, name, 2, 235);

  picture.FillRect(0, 60, w, 48, 16, 128, 128);
  DrawText(picture, (w - TextWidth(clock, 4)) / 2, 70, clock, 4, 235);

  // A marker that crosses the lower part once every two seconds and comes back.
  int period = 30, travel = w - 24;
  int phase = static_cast<int>(index % (2 * period));
  int x = (phase < period ? phase : 2 * period - phase) * travel / period;
  picture.FillRect(x, 130, 24, 24, 200, 90, 200);

  char counter[16];
  std::snprintf(counter, sizeof counter, "%06lld", static_cast<long long>(index));
  DrawText(picture, w - TextWidth(counter, 1) - 4, h - 11, counter, 1, 200);
}

}  // namespace broadcast
