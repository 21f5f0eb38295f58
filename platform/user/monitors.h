// The monitors of the display and the screen metrics they give. With real
// windows they are the desktop's, with their work areas. Headless:
// there is one primary monitor at (0, 0), 1920x1080 unless PELKO_SCREEN
// says otherwise ("WxH" or "WxH,WxH,..."); further monitors stand to the
// right of it, top edges aligned. Without a taskbar the work area of each
// monitor is the whole monitor.
#pragma once

#include "base/wintypes.h"

#define ERROR_INVALID_MONITOR_HANDLE 1461L

#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

#define MONITORINFOF_PRIMARY 0x00000001
#define CCHDEVICENAME 32

typedef struct tagMONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

typedef struct tagMONITORINFOEXW : tagMONITORINFO {
  WCHAR szDevice[CCHDEVICENAME];  // "\\.\DISPLAY1", ...
} MONITORINFOEXW, *LPMONITORINFOEXW;

typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// GetSystemMetrics indexes of the screen.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81
// Input and frame metrics (the layer's fixed values).
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYMENU 15
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXSIZEFRAME 32
#define SM_CYSIZEFRAME 33
#define SM_CXFRAME SM_CXSIZEFRAME
#define SM_CYFRAME SM_CYSIZEFRAME
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_MOUSEWHEELPRESENT 75

#define SPI_GETWORKAREA 0x0030
#define SPI_GETDRAGFULLWINDOWS 0x0026
#define SPI_SETDRAGFULLWINDOWS 0x0025
#define SPI_SETWORKAREA 0x002F

// Sent to top-level windows when a system setting changed; wParam names it
// (SPI_SETWORKAREA: the desktop's work area changed).
#define WM_SETTINGCHANGE 0x001A

// Sent to top-level windows when the desktop's monitors change.
#define WM_DISPLAYCHANGE 0x007E

extern "C" {
PELKO_API HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
// The monitor sharing the largest area with the rectangle.
PELKO_API HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags);
PELKO_API HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);
// info->cbSize chooses MONITORINFO or MONITORINFOEXW.
PELKO_API BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
// Calls proc for each monitor meeting the clip rectangle (all when NULL) with
// the part of the monitor inside it; stops when proc returns FALSE. Only the
// screen form (dc NULL) exists here.
PELKO_API BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data);
// 0 for an index the layer does not know, as for an unknown index on Windows.
PELKO_API int WINAPI GetSystemMetrics(int index);
// SPI_GETWORKAREA (the primary monitor's work area into the RECT at param:
// what the desktop's panels leave free now);
// SPI_GETDRAGFULLWINDOWS (a BOOL at param) and SPI_SETDRAGFULLWINDOWS
// (uiParam); the screen-saver flags of user/screen_saver.h.
PELKO_API BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni);
}

#define GetMonitorInfo GetMonitorInfoW
#define MONITORINFOEX MONITORINFOEXW
#define LPMONITORINFOEX LPMONITORINFOEXW
#define SystemParametersInfo SystemParametersInfoW
