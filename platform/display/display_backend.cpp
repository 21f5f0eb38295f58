/*
 * Decides once per process whether real windows are shown, and passes the window side's notices on
 * to that display. Each hook goes through Active(), so whichever hook runs first makes the choice.
 * A null display stands for headless: notices then do nothing, and queries give their headless
 * answer.
 */
#include "display/display_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "display/sdl_display.h"
#include "user/window.h"

using pelko::display::SdlDisplay;

namespace {

const char kNoDisplayAdvice[] =
    "Pelko: the display could not be opened; running without windows.\n"
    "  Start it from a desktop session, or give it a virtual screen: xvfb-run ./pelko run\n";

// A variable that is set but empty counts as unset.
bool Wanted(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0;
}

SdlDisplay* Choose() {
  const char* forced = std::getenv("PELKO_DISPLAY");
  if (forced != nullptr && std::strcmp(forced, "headless") == 0) return nullptr;
  const bool asked = forced != nullptr && std::strcmp(forced, "sdl") == 0;
  // Without a display, helper programs and tools stay quiet; the run script
  // tells a person what to do before the player starts.
  if (!asked && !Wanted("DISPLAY") && !Wanted("WAYLAND_DISPLAY")) return nullptr;
  SdlDisplay* display = SdlDisplay::Start();
  if (display == nullptr) std::fputs(kNoDisplayAdvice, stderr);
  return display;
}

// call_once makes threads that arrive together wait for a single Choose(). A failed start is
// remembered as null too, so it is not tried again.
SdlDisplay* Active() {
  static std::once_flag chosen;
  static SdlDisplay* display = nullptr;
  std::call_once(chosen, [] { display = Choose(); });
  return display;
}

}  // namespace

bool PelkoDisplayIsInteractive() { return Active() != nullptr; }

void PelkoDisplayNoteDamage(HWND window) {
  if (SdlDisplay* display = Active()) {
    // Pixels belong to the top-level window, so damage in a child is noted on its root.
    HWND top = GetAncestor(window, GA_ROOT);
    display->NoteDamage(top ? top : window);
  }
}

void PelkoDisplayNoteChange() {
  if (SdlDisplay* display = Active()) display->Wake();
}

bool PelkoDisplayMonitors(std::vector<PelkoMonitorArea>& monitors) {
  SdlDisplay* display = Active();
  if (display == nullptr) return false;
  monitors = display->Monitors();
  // An empty list counts as no answer, so true promises at least one monitor.
  return !monitors.empty();
}

bool PelkoDisplayCanMinimize(HWND topLevel) {
  SdlDisplay* display = Active();
  return display == nullptr || display->CanMinimize(topLevel);
}

void PelkoDisplayAllowScreenSaver(bool allow) {
  if (SdlDisplay* display = Active()) display->AllowScreenSaver(allow);
}
