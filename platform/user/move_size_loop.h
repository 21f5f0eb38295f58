// The move/size loop DefWindowProc runs for WM_SYSCOMMAND SC_MOVE and SC_SIZE (layer-internal).
#pragma once

#include "base/wintypes.h"

// Runs while the left button stays down; `command` is the WM_SYSCOMMAND
// wParam (its low bits the hit or edge code), `point` the screen point of the press.
void PelkoMoveSizeLoop(HWND window, WPARAM command, LPARAM point);
// SPI_GET/SETDRAGFULLWINDOWS: moved windows follow the pointer, or only
// land where the pointer is released.
bool PelkoDragFullWindows();
void PelkoSetDragFullWindows(bool on);
