// Whether a top-level window has a task-bar button: tool windows have none
// unless ITaskbarList adds one; ITaskbarList can take any window's away.
#pragma once

#include "base/wintypes.h"

PELKO_API void PelkoSetTaskbarTab(HWND window, bool tab);
PELKO_API bool PelkoHasTaskbarTab(HWND window);
void PelkoForgetTaskbarTab(HWND window);
