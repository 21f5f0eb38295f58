// Text measuring and drawing shared by TextOut and DrawText (layer-internal).
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

#include "gdi/dc_object.h"

namespace pelko::gdi {

// The direction a font's escapement (tenths of a degree, counter-clockwise)
// turns its text: offsets along and across the unrotated line, mapped onto
// the device, whose y grows downwards.
struct TextDirection {
  explicit TextDirection(LONG escapement) {
    const double radians = (escapement % 3600) / 10.0 * 3.14159265358979323846 / 180.0;
    cos = escapement % 3600 == 0 ? 1.0 : std::cos(radians);
    sin = escapement % 3600 == 0 ? 0.0 : std::sin(radians);
  }
  bool Rotated() const { return sin != 0.0 || cos != 1.0; }
  // Where an offset (right along the line, down across it) lands.
  double X(double along, double down) const { return along * cos + down * sin; }
  double Y(double along, double down) const { return -along * sin + down * cos; }
  double cos, sin;
};

// Advances of each character in pixels, character extra included.
std::vector<int> Advances(DeviceContext& dc, std::u16string_view text);
int TextWidth(DeviceContext& dc, std::u16string_view text);
// Draws text with its cells' top-left corner at logical (x, y), limited to
// an optional region (surface coordinates) besides the DC's clip.
void DrawTextAt(DeviceContext& dc, int x, int y, std::u16string_view text, const RegionData* limit);

}  // namespace pelko::gdi
