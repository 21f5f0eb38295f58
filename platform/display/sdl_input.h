// The user's input as SDL reports it, handed to the layer's input
// (PelkoInject…): keys by position on a US keyboard with their text apart,
// the pointer at its place on the screen, both wheels in WHEEL_DELTA steps,
// dropped files once per drop, and the desktop's keyboard focus as
// activation. Used on the display thread only.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/wintypes.h"
#include "display/x11_key_reports.h"
#include "display/x11_pointer_reports.h"

namespace pelko::display {

class SdlInput {
 public:

  // Asks SDL for what it needs (the X events behind its own); once, after SDL starts.
  static void Prepare();
  // Takes what is input in any event; the rest is left to the display.
  void Handle(const SDL_Event& event);
  // Whether the desktop's keyboard focus moved since last asked; asked after
  // a batch of events, so that a focus moving between two of our windows is
  // seen whole, not as a loss and a gain.
  bool TakeFocusMoved() { return std::exchange(m_focusChanged, false); }
  // The layer activates the window that got the keyboard, or deactivates
  // its foreground window for none.
  void GiveFocus(HWND topLevel);

 private:
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKey(const SDL_KeyboardEvent& event);
  // Presses or lets go of the layer's Shift, Ctrl and Alt as X had them.
  void MatchModifiers(const X11KeyReport& report);
  void InjectKey(UINT virtualKey, bool extended, bool down);
  void HandleText(const char* utf8);
  POINT MotionPoint(uint32_t sdlWindowId, int x, int y) const;
  POINT ButtonPoint(uint32_t sdlWindowId, int x, int y);
  static POINT WindowPoint(uint32_t sdlWindowId, int x, int y);
  static POINT PointerNow();
  void FinishDrop();

  std::optional<X11PointerReport> m_lastPointer;  // from the X event behind SDL's next pointer event
  std::optional<X11KeyReport> m_lastKey;  // from the X event behind SDL's next key event, none for SDL's own
  bool m_modifierDown[6] = {};  // as the layer was told, in the order of kModifierKeys
  // Pressed by MatchModifiers, not by SDL: SDL may not tell its release, having let it go before.
  bool m_modifierPressedHere[6] = {};
  std::optional<POINT> m_dropPoint;
  std::vector<std::string> m_dropPaths;
  bool m_focusChanged = false;
  HWND m_focused = nullptr;  // the top-level window last given the keyboard
};

}  // namespace pelko::display
