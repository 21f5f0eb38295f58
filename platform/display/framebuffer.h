// The headless display: each top-level window paints into a framebuffer
// (32 bpp, the window's size) that tests read and that can be saved.
#pragma once

#include "base/wintypes.h"

// The pixel at (x, y) of a top-level window's framebuffer as 0xAARRGGBB;
// false when the window has no framebuffer or the point lies outside it.
PELKO_API bool PelkoFramebufferPixel(HWND topLevel, int x, int y, DWORD* argb);
// Saves a top-level window's framebuffer as PNG or BMP (by the extension).
PELKO_API BOOL PelkoSaveWindowImage(HWND topLevel, LPCWSTR path);
