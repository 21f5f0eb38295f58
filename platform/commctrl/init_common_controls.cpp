// Registering the common controls' window classes, once per process.
#include <mutex>

#include "commctrl/common_controls.h"
#include "commctrl/header_control.h"
#include "commctrl/list_view_control.h"
#include "commctrl/progress_control.h"
#include "commctrl/tab_control.h"
#include "commctrl/toolbar_control.h"
#include "commctrl/tooltip_control.h"
#include "commctrl/trackbar_control.h"
#include "commctrl/updown_control.h"

namespace {

void RegisterAll() {
  using namespace pelko::commctrl;
  // A list view creates its header as a child window on WM_CREATE, so both classes must be
  // registered before a list view is made.
  HeaderControl::Register();
  ListViewControl::Register();
  TrackbarControl::Register();
  UpDownControl::Register();
  ProgressControl::Register();
  TooltipControl::Register();
  TabControl::Register();
  ToolbarControl::Register();
}

}  // namespace

extern "C" void WINAPI InitCommonControls(void) {
  static std::once_flag once;
  // A second thread arriving early waits here until registration has finished.
  std::call_once(once, RegisterAll);
}

extern "C" BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // Beyond the size, the record is not read: whichever classes it asks for, the whole set is
  // registered.
  if (init == nullptr || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  InitCommonControls();
  return TRUE;
}
