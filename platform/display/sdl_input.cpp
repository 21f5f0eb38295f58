#include "display/sdl_input.h"

#include <cmath>

#include "base/unicode.h"
#include "display/sdl_key_map.h"
#include "user/drops.h"
#include "user/input.h"
#include "user/input_injection.h"

namespace pelko::display {

namespace {

bool ToButton(Uint8 sdlButton, PelkoMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = PELKO_BUTTON_LEFT; return true;
    case SDL_BUTTON_MIDDLE: button = PELKO_BUTTON_MIDDLE; return true;
    case SDL_BUTTON_RIGHT: button = PELKO_BUTTON_RIGHT; return true;
    case SDL_BUTTON_X1: button = PELKO_BUTTON_X1; return true;
    case SDL_BUTTON_X2: button = PELKO_BUTTON_X2; return true;
  }
  return false;
}

// The layer's sided modifier keys, two of each.
constexpr UINT kModifierKeys[6] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};

int ModifierIndex(UINT virtualKey) {
  for (int i = 0; i < 6; ++i)
    if (kModifierKeys[i] == virtualKey) return i;
  return -1;
}

}  // namespace

void SdlInput::Prepare() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

void SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_SYSWMEVENT: {
      // A key event SDL makes of its own (no X key event just before it) has no report.
      m_lastKey.reset();
      if (event.syswm.msg == nullptr) break;
      X11KeyReport key;
      if (X11ReadKeyReport(*event.syswm.msg, key)) {
        m_lastKey = key;
        break;
      }
      X11PointerReport report;
      if (!X11ReadPointerReport(*event.syswm.msg, report)) break;
      if (report.kind == X11PointerReport::Kind::DropPosition)
        m_dropPoint = report.screen;
      else
        m_lastPointer = report;
      break;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      const POINT at = MotionPoint(event.motion.windowID, event.motion.x, event.motion.y);
      PelkoInjectMouseMove(at.x, at.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      PelkoMouseButton button;
      if (event.button.which == SDL_TOUCH_MOUSEID || !ToButton(event.button.button, button)) break;
      // Double clicks are the layer's own: its windows' class styles decide.
      const POINT at = ButtonPoint(event.button.windowID, event.button.x, event.button.y);
      PelkoInjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, at.x, at.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL's x grows to the right and y away from the user, as Windows' deltas do.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      const int delta = static_cast<int>(std::lround(flip * event.wheel.preciseY * WHEEL_DELTA));
      const int sideways = static_cast<int>(std::lround(flip * event.wheel.preciseX * WHEEL_DELTA));
      if (delta == 0 && sideways == 0) break;
      const POINT at = ButtonPoint(event.wheel.windowID, event.wheel.mouseX, event.wheel.mouseY);
      if (delta != 0) PelkoInjectMouseWheel(delta, at.x, at.y);
      if (sideways != 0) PelkoInjectMouseHWheel(sideways, at.x, at.y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_DROPBEGIN:
      m_dropPaths.clear();
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) m_dropPaths.emplace_back(event.drop.file);
      SDL_free(event.drop.file);
      break;
    case SDL_DROPTEXT:
      SDL_free(event.drop.file);  // only files are dropped on windows
      break;
    case SDL_DROPCOMPLETE:
      FinishDrop();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
  }
}

void SdlInput::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      m_focusChanged = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      // The pointer went where none of our windows' events follow it: the
      // layer learns where, for its leave tracking. A held button keeps
      // the events coming (X grabs the pointer for the window).
      if (SDL_GetMouseState(nullptr, nullptr) == 0) {
        const POINT now = PointerNow();
        PelkoInjectMouseMove(now.x, now.y);
      }
      break;
  }
}

void SdlInput::HandleKey(const SDL_KeyboardEvent& event) {
  const std::optional<X11KeyReport> behind = std::exchange(m_lastKey, std::nullopt);
  const MappedKey key = MapSdlScancode(event.keysym.scancode, (event.keysym.mod & KMOD_NUM) != 0);
  if (key.virtualKey == 0) return;
  // Another key comes with the modifiers X had down for it, whatever SDL
  // made of the keyboard meanwhile.
  if (behind && ModifierIndex(key.virtualKey) < 0) MatchModifiers(*behind);
  InjectKey(key.virtualKey, key.extended, event.type == SDL_KEYDOWN);
}

void SdlInput::MatchModifiers(const X11KeyReport& report) {
  const bool wanted[3] = {report.shift, report.control, report.alt};
  for (int pair = 0; pair < 3; ++pair) {
    const int left = pair * 2, right = left + 1;
    if (wanted[pair] && !m_modifierDown[left] && !m_modifierDown[right]) {
      InjectKey(kModifierKeys[left], false, true);
      m_modifierPressedHere[left] = true;
    }
    // Only a press made here is taken back: X may hold a right Alt as another
    // modifier (AltGr), and SDL tells its release.
    if (!wanted[pair] && m_modifierDown[left] && m_modifierPressedHere[left])
      InjectKey(kModifierKeys[left], false, false);
  }
}

void SdlInput::InjectKey(UINT virtualKey, bool extended, bool down) {
  if (const int modifier = ModifierIndex(virtualKey); modifier >= 0) {
    m_modifierDown[modifier] = down;
    m_modifierPressedHere[modifier] = false;
  }
  // The characters come with SDL's text input; a repeat is another press.
  PelkoInjectKey(virtualKey, 0, down, PELKO_KEY_TEXT_SEPARATE | (extended ? PELKO_KEY_EXTENDED : 0));
}

void SdlInput::HandleText(const char* utf8) {
  // With Ctrl or Alt alone the key makes its own control or system character.
  const SDL_Keymod mods = SDL_GetModState();
  const bool ctrl = (mods & KMOD_CTRL) != 0, alt = (mods & KMOD_ALT) != 0;
  if (ctrl != alt) return;
  const std::u16string text = PelkoUtf8ToUtf16(utf8);
  if (!text.empty()) PelkoInjectText(text.c_str());
}

void SdlInput::GiveFocus(HWND now) {
  if (now == m_focused) return;
  m_focused = now;
  PelkoInjectFocus(now);
}

POINT SdlInput::MotionPoint(uint32_t sdlWindowId, int x, int y) const {
  const X11PointerReport* last = m_lastPointer ? &*m_lastPointer : nullptr;
  if (last && last->kind == X11PointerReport::Kind::Motion && last->inWindow.x == x && last->inWindow.y == y)
    return last->screen;
  return WindowPoint(sdlWindowId, x, y);
}

POINT SdlInput::ButtonPoint(uint32_t sdlWindowId, int x, int y) {
  if (m_lastPointer && m_lastPointer->kind == X11PointerReport::Kind::Button) {
    const POINT at = m_lastPointer->screen;
    m_lastPointer.reset();  // one press or release each
    return at;
  }
  return WindowPoint(sdlWindowId, x, y);
}

POINT SdlInput::WindowPoint(uint32_t sdlWindowId, int x, int y) {
  // Not from an X event (native Wayland): the window's place now.
  int left = 0, top = 0;
  if (SDL_Window* window = SDL_GetWindowFromID(sdlWindowId)) SDL_GetWindowPosition(window, &left, &top);
  return POINT{left + x, top + y};
}

POINT SdlInput::PointerNow() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return POINT{x, y};
}

void SdlInput::FinishDrop() {
  const POINT at = m_dropPoint ? *m_dropPoint : PointerNow();
  std::vector<const char*> paths;
  paths.reserve(m_dropPaths.size());
  for (const std::string& path : m_dropPaths) paths.push_back(path.c_str());
  if (!paths.empty()) PelkoInjectDrop(paths.data(), static_cast<int>(paths.size()), at.x, at.y);
  m_dropPaths.clear();
  m_dropPoint.reset();
}

}  // namespace pelko::display
