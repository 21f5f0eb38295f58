// Umbrella header of the gdi area.
#pragma once

#include "base/base.h"
#include "gdi/bitmaps.h"
#include "gdi/blit.h"
#include "gdi/dc.h"
#include "gdi/fonts.h"
#include "gdi/frame_controls.h"
#include "gdi/gdiobj.h"
#include "gdi/text.h"
#include "gdi/paths.h"
#include "gdi/rectangles.h"
#include "gdi/regions.h"
#include "gdi/shapes.h"
