// The screen DC (GetDC(NULL), CreateDC("DISPLAY")) of the headless display:
// a desktop image that shows the windows on it, and hands back to each
// window's framebuffer whatever is drawn over it, so that a drag line drawn
// twice with R2_NOTXORPEN leaves the windows as they were.
#pragma once

#include "base/wintypes.h"

namespace pelko::display {

HDC CreateScreenDC();

}  // namespace pelko::display
