// How a change of the desktop's work area (a panel that comes, goes or
// grows) reaches the process's windows.
#pragma once

#include "base/wintypes.h"

// Called by the display once the monitors it reports carry the new work
// areas. On each top-level window's own thread, as the platform does: a
// maximised window is fitted to its monitor's new work area, then the window
// is sent WM_SETTINGCHANGE with SPI_SETWORKAREA.
void PelkoWorkAreaChanged();
// The private message that carries the change to a window's thread, and what
// that thread does with it (PelkoCallWindow).
UINT PelkoWorkAreaChangeMessage();
void PelkoTakeWorkAreaChange(HWND topLevel);
