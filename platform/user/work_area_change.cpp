#include "user/work_area_change.h"

#include <vector>

#include "user/messages.h"
#include "user/monitors.h"
#include "user/user_state.h"
#include "user/window.h"

namespace {

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

}  // namespace

UINT PelkoWorkAreaChangeMessage() {
  static const UINT message = RegisterWindowMessageW(u"PelkoWorkAreaChange");
  return message;
}

void PelkoWorkAreaChanged() {
  std::vector<HWND> topLevel;
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&topLevel));
  for (HWND hwnd : topLevel) SendNotifyMessageW(hwnd, PelkoWorkAreaChangeMessage(), 0, 0);
}

void PelkoTakeWorkAreaChange(HWND topLevel) {
  // The platform fits its maximised windows itself, before it tells anyone:
  // a program that handles the message already sees them fitted.
  if (IsZoomed(topLevel)) PelkoFitMaximizedWindow(topLevel);
  // lParam names no section, as for the platform's own change of the work area.
  PelkoCallWindow(topLevel, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}
