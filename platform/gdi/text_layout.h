// Text measuring and drawing shared by TextOut and DrawText (layer-internal).
#pragma once

#include <string_view>
#include <vector>

#include "gdi/dc_object.h"

namespace pelko::gdi {

// Advances of each character in pixels, character extra included.
std::vector<int> Advances(DeviceContext& dc, std::u16string_view text);
int TextWidth(DeviceContext& dc, std::u16string_view text);
// Draws text with its cells' top-left corner at logical (x, y), limited to
// an optional region (surface coordinates) besides the DC's clip.
void DrawTextAt(DeviceContext& dc, int x, int y, std::u16string_view text, const RegionData* limit);

}  // namespace pelko::gdi
