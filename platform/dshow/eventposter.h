// How the filter graph posts its notify-window message. The user area sets
// it (to PostMessageW) once windows exist; tests set their own. Without it
// the graph only queues events.
#pragma once

#include "base/wintypes.h"

typedef BOOL (WINAPI* PelkoEventPoster)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
PELKO_API void PelkoSetEventPoster(PelkoEventPoster poster);
