// Umbrella header of the display area: where windows get their pixels (the
// framebuffer of each top-level window), the paint cycle and window regions.
#pragma once

#include "base/base.h"
#include "display/framebuffer.h"
#include "display/display_backend.h"
#include "display/paint.h"
#include "display/taskbar_tabs.h"
