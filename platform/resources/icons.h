// Icons and cursors: from a module's RT_GROUP_ICON / RT_GROUP_CURSOR
// resources, and the system's stock ones by their IDI_ / IDC_ numbers.
#pragma once

#include "base/wintypes.h"
#include "resources/resapi.h"
#include "user/input.h"  // SetCursor and GetCursor

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_INVALID_ICON_HANDLE 1414L
#endif

typedef struct _ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

extern "C" {
// A null instance loads the stock icons and cursors; any other loads the
// module's own. Loading one resource twice gives the same shared handle.
PELKO_API HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name);
PELKO_API HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Shared and stock icons stay: destroying them succeeds and changes nothing.
PELKO_API BOOL WINAPI DestroyIcon(HICON icon);
PELKO_API BOOL WINAPI DestroyCursor(HCURSOR cursor);
// New mask and colour bitmaps of a resource icon or cursor, for the caller
// to delete. Stock ones carry no pixels here and are refused.
PELKO_API BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info);
}

#define LoadIcon LoadIconW
#define LoadCursor LoadCursorW
