// An icon's or cursor's picture as the desktop takes it: straight ARGB, the
// pixels its AND mask lets through transparent (those it inverts, black).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/wintypes.h"

namespace pelko::display {

struct IconImage {
  int width = 0, height = 0;
  int hotspotX = 0, hotspotY = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first
  bool AnyVisible() const;
};

// None for stock icons and cursors (they carry no pixels here) and for
// handles that are no icon.
std::optional<IconImage> IconImageOf(HICON icon);

}  // namespace pelko::display
