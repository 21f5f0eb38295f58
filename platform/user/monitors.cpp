// The headless display's monitors, read from PELKO_SCREEN at each call so
// that a test can change the screen between calls.
#include "user/monitors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "display/display_backend.h"
#include "user/menu_metrics.h"
#include "user/move_size_loop.h"
#include "user/screen_saver.h"
#include "user/window.h"

namespace {

constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
constexpr uintptr_t kFirstMonitorHandle = 0x20001;

// Monitor rectangles from a "WxH[,WxH...]" setting; false when it does not parse.
bool ParseScreens(const char* setting, std::vector<RECT>& monitors) {
  int left = 0;
  for (const char* p = setting;;) {
    char* end = nullptr;
    const long width = std::strtol(p, &end, 10);
    if (end == p || (*end != 'x' && *end != 'X')) return false;
    const char* heightText = end + 1;
    const long height = std::strtol(heightText, &end, 10);
    if (end == heightText || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
    monitors.push_back(RECT{left, 0, left + (LONG)width, (LONG)height});
    left += (int)width;
    if (*end == 0) return true;
    if (*end != ',') return false;
    p = end + 1;
  }
}

// Monitors and their work areas, the primary first: the real display's, or
// the headless ones, whose work area is the whole monitor.
std::vector<PelkoMonitorArea> Areas() {
  std::vector<PelkoMonitorArea> areas;
  if (PelkoDisplayMonitors(areas)) return areas;
  std::vector<RECT> monitors;
  const char* setting = std::getenv("PELKO_SCREEN");
  if (setting == nullptr || !ParseScreens(setting, monitors))
    monitors.assign(1, RECT{0, 0, kDefaultWidth, kDefaultHeight});
  for (const RECT& m : monitors) areas.push_back(PelkoMonitorArea{m, m});
  return areas;
}

std::vector<RECT> Monitors() {
  std::vector<RECT> monitors;
  for (const PelkoMonitorArea& area : Areas()) monitors.push_back(area.monitor);
  return monitors;
}

HMONITOR HandleOf(size_t index) { return (HMONITOR)(kFirstMonitorHandle + index); }

bool IndexOf(HMONITOR monitor, const std::vector<RECT>& monitors, size_t& index) {
  const uintptr_t value = (uintptr_t)monitor;
  if (value < kFirstMonitorHandle || value - kFirstMonitorHandle >= monitors.size()) return false;
  index = value - kFirstMonitorHandle;
  return true;
}

long long OverlapArea(const RECT& a, const RECT& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Squared distance between the rectangles (0 when they touch or overlap).
long long Distance(const RECT& a, const RECT& b) {
  const long long dx = std::max<long long>({0, (long long)b.left - a.right, (long long)a.left - b.right});
  const long long dy = std::max<long long>({0, (long long)b.top - a.bottom, (long long)a.top - b.bottom});
  return dx * dx + dy * dy;
}

HMONITOR Choose(const RECT& area, DWORD flags) {
  const std::vector<RECT> monitors = Monitors();
  size_t best = 0;
  long long bestArea = 0;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const long long overlap = OverlapArea(area, monitors[i]);
    if (overlap > bestArea) {
      bestArea = overlap;
      best = i;
    }
  }
  if (bestArea > 0) return HandleOf(best);
  if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(0);
  if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
  for (size_t i = 1; i < monitors.size(); ++i)
    if (Distance(area, monitors[i]) < Distance(area, monitors[best])) best = i;
  return HandleOf(best);
}

}  // namespace

extern "C" HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  // A point is the one-pixel rectangle below and right of it.
  const RECT pixel{point.x, point.y, point.x + 1, point.y + 1};
  return Choose(pixel, flags);
}

extern "C" HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT area = *rect;
  // An empty rectangle counts as the point at its top-left corner.
  if (area.right <= area.left) area.right = area.left + 1;
  if (area.bottom <= area.top) area.bottom = area.top + 1;
  return Choose(area, flags);
}

extern "C" HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  if (window == GetDesktopWindow()) return HandleOf(0);
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child window is taken where its top-level window stands: that one's
  // rectangle is in screen coordinates.
  HWND topLevel = GetAncestor(window, GA_ROOT);
  RECT rect;
  if (!GetWindowRect(topLevel != nullptr ? topLevel : window, &rect)) return nullptr;
  return MonitorFromRect(&rect, flags);
}

extern "C" BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (info == nullptr || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<PelkoMonitorArea> areas = Areas();
  const std::vector<RECT> monitors = Monitors();
  size_t index = 0;
  if (!IndexOf(monitor, monitors, index) || index >= areas.size()) {
    SetLastError(ERROR_INVALID_MONITOR_HANDLE);
    return FALSE;
  }
  info->rcMonitor = areas[index].monitor;
  // As on the platform: what the desktop's panels leave free now, not at start.
  info->rcWork = areas[index].work;
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    std::u16string device = u"\\\\.\\DISPLAY";
    for (char digit : std::to_string(index + 1)) device += (char16_t)digit;
    auto* extended = static_cast<MONITORINFOEXW*>(info);
    std::fill(std::begin(extended->szDevice), std::end(extended->szDevice), 0);
    std::copy(device.begin(), device.end(), extended->szDevice);
  }
  return TRUE;
}

extern "C" BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc != nullptr) {
    // The parts of a DC's visible area on each monitor need the display's
    // window positions, which the headless DCs do not keep.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const std::vector<RECT> monitors = Monitors();
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT part = monitors[i];
    if (clip != nullptr) {
      if (OverlapArea(part, *clip) == 0) continue;
      part = RECT{std::max(part.left, clip->left), std::max(part.top, clip->top), std::min(part.right, clip->right),
                  std::min(part.bottom, clip->bottom)};
    }
    if (!proc(HandleOf(i), nullptr, &part, data)) break;
  }
  return TRUE;
}

extern "C" int WINAPI GetSystemMetrics(int index) {
  const std::vector<RECT> monitors = Monitors();
  const RECT& primary = monitors.front();
  RECT all = primary;
  for (const RECT& m : monitors)
    all = RECT{std::min(all.left, m.left), std::min(all.top, m.top), std::max(all.right, m.right),
               std::max(all.bottom, m.bottom)};
  switch (index) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return (int)monitors.size();
    case SM_SAMEDISPLAYFORMAT: return TRUE;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;  // the controls' scroll bars
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;  // one row of the menu bar
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME: return 4;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;  // a caption button's cell
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_MOUSEWHEELPRESENT: return TRUE;
  }
  return 0;
}

extern "C" BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT) {
  BOOL result = FALSE;
  if (PelkoScreenSaverParameter(action, uiParam, param, result)) return result;
  if (action == SPI_SETDRAGFULLWINDOWS) {
    PelkoSetDragFullWindows(uiParam != 0);
    return TRUE;
  }
  if ((action != SPI_GETWORKAREA && action != SPI_GETDRAGFULLWINDOWS) || param == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (action == SPI_GETDRAGFULLWINDOWS) {
    *static_cast<BOOL*>(param) = PelkoDragFullWindows() ? TRUE : FALSE;
    return TRUE;
  }
  // The primary monitor's part that the desktop's panels leave free now.
  *static_cast<RECT*>(param) = Areas().front().work;
  return TRUE;
}
