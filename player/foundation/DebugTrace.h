// The diagnostic trace of the player's helpers: the texts are formed by the
// callers but written nowhere.
#pragma once

#include "base/wintypes.h"

void DebugTrace(const WCHAR* format, ...);
