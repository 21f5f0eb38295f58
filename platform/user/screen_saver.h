// The screen saver and display power-saving flags. The layer keeps them; with
// real windows any of them off holds the desktop's screen saver off, and all
// of them on again gives it back. The desktop never asks the program
// (no WM_SYSCOMMAND SC_SCREENSAVE is sent).
#pragma once

#include "base/wintypes.h"

#define SPI_GETSCREENSAVEACTIVE 0x0010
#define SPI_SETSCREENSAVEACTIVE 0x0011
#define SPI_GETLOWPOWERACTIVE 0x0053
#define SPI_GETPOWEROFFACTIVE 0x0054
#define SPI_SETLOWPOWERACTIVE 0x0055
#define SPI_SETPOWEROFFACTIVE 0x0056

// The winIni flag of a change that is announced but not written to the profile.
#define SPIF_SENDCHANGE 0x0002

// Handles one of the actions above (GET: a BOOL at param; SET: the value in
// uiParam); false for any other action.
bool PelkoScreenSaverParameter(UINT action, UINT uiParam, PVOID param, BOOL& result);
