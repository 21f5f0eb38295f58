/*
 * Answers the screen saver and power-saving get and set actions from three flags that start out on
 * and share one mutex. A get writes its flag to param; a set stores whether uiParam is nonzero and
 * calls the display backend only when the combined state of the three flags changes. The return
 * value says whether the action was recognised, while success or failure goes to result.
 */
#include "user/screen_saver.h"

#include <mutex>

#include "base/errors.h"
#include "display/display_backend.h"

namespace {

struct Flags {
  bool screenSaver = true;
  bool powerOff = true;
  bool lowPower = true;
  bool All() const { return screenSaver && powerOff && lowPower; }
};

std::mutex g_mutex;
Flags g_flags;

}  // namespace

bool PelkoScreenSaverParameter(UINT action, UINT uiParam, PVOID param, BOOL& result) {
  bool Flags::*flag = nullptr;
  bool set = false;
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE: flag = &Flags::screenSaver; break;
    case SPI_SETSCREENSAVEACTIVE: flag = &Flags::screenSaver; set = true; break;
    case SPI_GETPOWEROFFACTIVE: flag = &Flags::powerOff; break;
    case SPI_SETPOWEROFFACTIVE: flag = &Flags::powerOff; set = true; break;
    case SPI_GETLOWPOWERACTIVE: flag = &Flags::lowPower; break;
    case SPI_SETLOWPOWERACTIVE: flag = &Flags::lowPower; set = true; break;
    default: return false;
  }
  if (!set) {
    if (param == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      result = FALSE;
      return true;
    }
    std::lock_guard<std::mutex> hold(g_mutex);
    *static_cast<BOOL*>(param) = g_flags.*flag ? TRUE : FALSE;
    result = TRUE;
    return true;
  }
  bool changed = false, allowed = false;
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    const bool before = g_flags.All();
    g_flags.*flag = uiParam != 0;
    allowed = g_flags.All();
    changed = before != allowed;
  }
  // Called after the lock is released. Switching screenSaver off passes false; switching powerOff
  // off next calls nothing, as All() was already false.
  if (changed) PelkoDisplayAllowScreenSaver(allowed);
  result = TRUE;
  return true;
}
