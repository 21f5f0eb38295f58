// Moves and sizes the desktop makes to the program's windows itself: a
// window manager's placement when it maps one, its drags and keyboard moves,
// a panel pushing a window, another program's configure (xdotool). Each is
// handed to the layer's window, which takes it as the platform's windows do
// (see PelkoTakeDesktopPlace). Used on the display thread, but for what the
// layer's windows report back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "base/wintypes.h"
#include "display/presented_window.h"

namespace pelko::display {

class DesktopPlaces {
 public:
  // X says the window was moved or sized: by the desktop, or as the layer asked.
  void NoteConfigured(HWND hwnd);
  // Hands to the layer's window what of each reported window's rectangle the
  // desktop made itself, the place and the size each on its own: what the
  // screen shows of the layer's own asks is left to come.
  void Settle(const std::map<HWND, std::unique_ptr<PresentedWindow>>& windows);
  // The windows whose layer window has not yet taken every place handed to
  // it: their rectangle in the layer is an old one, not to be pushed back to
  // the desktop. Read before the layer's rectangles are.
  std::set<HWND> LayerBehind();
  // Drops what is kept of destroyed windows. A hidden one keeps its counts:
  // a place it takes late still counts once it shows again.
  void ForgetDestroyed();

 private:
  std::set<HWND> m_reported;
  std::map<HWND, uint64_t> m_handed;
  std::mutex m_mutex;  // guards m_taken, written on the windows' threads
  std::map<HWND, uint64_t> m_taken;
};

}  // namespace pelko::display
