/*
 * Answers where a window stands among the monitors and keeps the screen sizes in globals.
 * MonitorEnumProc runs once per monitor and updates the globals in whatever order the calls come.
 */
#include "WindowMonitors.h"

int g_isMultiMonitor = 0;
int g_primaryScreenWidth = 0;
int g_primaryScreenHeight = 0;
int g_secondScreenWidth = 0;
int g_secondScreenHeight = 0;

void GetWindowMonitorRects(HWND window, RECT* workArea, RECT* monitorRect) {
  MONITORINFO info{};
  // The call fails unless cbSize holds the size of the structure.
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
    if (workArea != nullptr) *workArea = info.rcWork;
    if (monitorRect != nullptr) *monitorRect = info.rcMonitor;
    return;
  }
  if (workArea != nullptr) SystemParametersInfoW(SPI_GETWORKAREA, 0, workArea, 0);
  if (monitorRect != nullptr && !GetWindowRect(GetDesktopWindow(), monitorRect))
    *monitorRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  // Monitors come in any order, so the primary asks the system how many there
  // are instead of assuming it is the first, and a second monitor records its
  // own size.
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    g_isMultiMonitor = GetSystemMetrics(SM_CMONITORS) > 1 ? 1 : 0;
    g_primaryScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_primaryScreenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Clears the size an earlier enumeration left when the second monitor has since gone.
    if (!g_isMultiMonitor) g_secondScreenWidth = g_secondScreenHeight = 0;
  } else {
    g_isMultiMonitor = 1;
    // Coordinates can be negative left of the primary: -1280 to 0 gives 1280. With several
    // secondary monitors the last one enumerated stays.
    g_secondScreenWidth = info.rcMonitor.right - info.rcMonitor.left;
    g_secondScreenHeight = info.rcMonitor.bottom - info.rcMonitor.top;
  }
  return TRUE;
}

BOOL IsWindowMinimized(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  // A failed query, as for an invalid handle, counts as not minimized.
  return GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMINIMIZED;
}
