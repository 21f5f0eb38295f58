// How the filter graph posts its notify-window message: PostMessageW unless
// a test puts its own function in (null puts PostMessageW back).
#pragma once

#include "base/wintypes.h"

typedef BOOL (WINAPI* PelkoEventPoster)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PELKO_API void PelkoSetEventPoster(PelkoEventPoster poster);
