// The moving picture of a station: its name, the broadcast clock and a bouncing marker.
#pragma once

#include <string>

#include "picture.h"

namespace broadcast {

struct PictureStyle {
  uint8_t cb = 128, cr = 128;  // colour of the station's band
};

// Paints picture `index` (15 a second) showing `name` and the clock text `clock`.
void PaintStationPicture(Picture& picture, const std::string& name, const std::string& clock, int64_t index,
                         const PictureStyle& style);

}  // namespace broadcast
