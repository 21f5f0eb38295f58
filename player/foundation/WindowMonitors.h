// Where the main window stands among the monitors, and whether it is minimized.
#pragma once

#include <windows.h>

// The monitor globals, rewritten by each enumeration with MonitorEnumProc and
// read by the main window for its placement.
extern int g_isMultiMonitor;       // 1 when more than one monitor is attached
extern int g_primaryScreenWidth;   // SM_CXSCREEN
extern int g_primaryScreenHeight;  // SM_CYSCREEN
extern int g_secondScreenWidth;    // a monitor other than the primary; 0 when there is none
extern int g_secondScreenHeight;

// Work area and rectangle of the monitor nearest to the window; when the
// monitor cannot be asked, the system's work area and the desktop's
// rectangle. Either pointer may be NULL.
void GetWindowMonitorRects(HWND window, RECT* workArea, RECT* monitorRect);
// The EnumDisplayMonitors callback that fills the monitor globals; TRUE.
BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);
// TRUE when the window's placement shows it minimized.
BOOL IsWindowMinimized(HWND window);
