// Loading icons and cursors at a size (layer-internal): LoadIcon and
// LoadCursor take the system size and share their handles; LoadImage asks
// for a size and may not share.
#pragma once

#include "base/wintypes.h"

namespace pelko::resources {

constexpr int kSystemIconSize = 32;

// The image of the group nearest size x size. A null instance gives the
// stock icons and cursors (always shared).
HICON LoadIconImage(HINSTANCE instance, LPCWSTR name, bool cursor, int size, bool shared);

}  // namespace pelko::resources
