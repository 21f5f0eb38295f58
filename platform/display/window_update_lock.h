// LockWindowUpdate: while a window is locked it and its children draw
// nothing; unlocked, they are painted anew. One window of the process at a time.
#pragma once

#include "base/wintypes.h"

extern "C" {
// NULL unlocks; FALSE while another window is locked.
PELKO_API BOOL WINAPI LockWindowUpdate(HWND window);
}

// The window or one of its ancestors is locked.
PELKO_API bool PelkoWindowUpdateLocked(HWND window);
