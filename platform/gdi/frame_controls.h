// The system's small frame-control images. Only the menu marks exist: owner-
// drawn menus draw their check marks, bullets and submenu arrows with them.
#pragma once

#include "base/wintypes.h"

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4

#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004

extern "C" {
// DFC_MENU images are drawn black on white, filling the rectangle, so that
// they serve as masks; other kinds are refused with ERROR_NOT_SUPPORTED.
PELKO_API BOOL WINAPI DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
}
