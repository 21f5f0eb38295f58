// Window placement: the show state and the restored rectangle of a window.
#pragma once

#include "base/wintypes.h"

#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
#define WPF_ASYNCWINDOWPLACEMENT 0x0004

typedef struct tagWINDOWPLACEMENT {
  UINT length;  // sizeof(WINDOWPLACEMENT), checked by both calls
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

extern "C" {
// showCmd is SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL (also for a
// hidden window). Minimizing does not move windows here; a maximised
// top-level window fills its work area. The normal position is the rectangle
// a restore returns to: screen coordinates for a top-level window (the work
// areas start where the monitors do), parent client coordinates for a child.
// WPF_RESTORETOMAXIMIZED: minimised from maximised. No minimized or
// maximized position is kept: -1, -1.
PELKO_API BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
// Moves the window to rcNormalPosition (a maximised one only keeps it for its
// restore), then shows it with showCmd.
PELKO_API BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
}
