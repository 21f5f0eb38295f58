/*
 * Translates a physical key position into the virtual key a US keyboard has there, with the flag
 * that tells apart keys sharing a virtual key, such as the two Enter keys. The lookup first
 * settles the numpad when Num Lock is off, then searches one constant table of runs, and ends in
 * an empty result for a position neither knows. SdlInput::HandleKey drops such a key before it
 * injects anything. No state is kept here, so the state of Num Lock has to come with each call.
 */
#include "display/sdl_key_map.h"

#include "user/input.h"

namespace pelko::display {

namespace {

// A run of `count` scancodes with consecutive virtual keys.
struct KeyRun {
  SDL_Scancode first;
  int count;
  // The key for the first scancode; the others are counted up from it, so a run fits only where
  // SDL's scancodes and the virtual keys both rise by one.
  UINT firstKey;
  bool extended;
};

// The runs do not overlap, so their order does not matter to the search. 0 stands apart from 1 to
// 9 because SDL puts it after 9, while '0' comes before '1'.
constexpr KeyRun kKeys[] = {
    {SDL_SCANCODE_A, 26, 'A', false},
    {SDL_SCANCODE_1, 9, '1', false},
    {SDL_SCANCODE_0, 1, '0', false},
    {SDL_SCANCODE_RETURN, 1, VK_RETURN, false},
    {SDL_SCANCODE_ESCAPE, 1, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, 1, VK_BACK, false},
    {SDL_SCANCODE_TAB, 1, VK_TAB, false},
    {SDL_SCANCODE_SPACE, 1, VK_SPACE, false},
    {SDL_SCANCODE_MINUS, 1, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, 1, VK_OEM_PLUS, false},
    {SDL_SCANCODE_LEFTBRACKET, 1, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, 1, VK_OEM_6, false},
    {SDL_SCANCODE_BACKSLASH, 1, VK_OEM_5, false},
    {SDL_SCANCODE_NONUSHASH, 1, VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, 1, VK_OEM_1, false},
    {SDL_SCANCODE_APOSTROPHE, 1, VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, 1, VK_OEM_3, false},
    {SDL_SCANCODE_COMMA, 1, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, 1, VK_OEM_PERIOD, false},
    {SDL_SCANCODE_SLASH, 1, VK_OEM_2, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 1, VK_OEM_102, false},
    {SDL_SCANCODE_CAPSLOCK, 1, VK_CAPITAL, false},
    {SDL_SCANCODE_F1, 12, VK_F1, false},
    {SDL_SCANCODE_F13, 12, VK_F13, false},
    {SDL_SCANCODE_PRINTSCREEN, 1, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, 1, VK_SCROLL, false},
    {SDL_SCANCODE_PAUSE, 1, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, 1, VK_INSERT, true},
    {SDL_SCANCODE_HOME, 1, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, 1, VK_PRIOR, true},
    {SDL_SCANCODE_DELETE, 1, VK_DELETE, true},
    {SDL_SCANCODE_END, 1, VK_END, true},
    {SDL_SCANCODE_PAGEDOWN, 1, VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, 1, VK_RIGHT, true},
    {SDL_SCANCODE_LEFT, 1, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, 1, VK_DOWN, true},
    {SDL_SCANCODE_UP, 1, VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 1, VK_NUMLOCK, true},
    {SDL_SCANCODE_KP_DIVIDE, 1, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, 1, VK_MULTIPLY, false},
    {SDL_SCANCODE_KP_MINUS, 1, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, 1, VK_ADD, false},
    {SDL_SCANCODE_KP_ENTER, 1, VK_RETURN, true},
    {SDL_SCANCODE_KP_1, 9, VK_NUMPAD1, false},
    {SDL_SCANCODE_KP_0, 1, VK_NUMPAD0, false},
    {SDL_SCANCODE_KP_PERIOD, 1, VK_DECIMAL, false},
    {SDL_SCANCODE_APPLICATION, 1, VK_APPS, true},
    {SDL_SCANCODE_LCTRL, 1, VK_LCONTROL, false},
    {SDL_SCANCODE_LSHIFT, 1, VK_LSHIFT, false},
    {SDL_SCANCODE_LALT, 1, VK_LMENU, false},
    {SDL_SCANCODE_LGUI, 1, VK_LWIN, true},
    {SDL_SCANCODE_RCTRL, 1, VK_RCONTROL, true},
    {SDL_SCANCODE_RSHIFT, 1, VK_RSHIFT, false},
    {SDL_SCANCODE_RALT, 1, VK_RMENU, true},
    {SDL_SCANCODE_RGUI, 1, VK_RWIN, true},
};

// With Num Lock off the numpad types what the editing block does, from keys
// that are not extended: 1 End, 2 Down ... 9 Page Up, 0 Insert; 5 clears.
constexpr UINT kNumpadWithoutNumLock[10] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT, VK_LEFT,
                                            VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};

}  // namespace

MappedKey MapSdlScancode(SDL_Scancode scancode, bool numLock) {
  // Has to come before the table, whose numpad rows give the digits and VK_DECIMAL. KP_7 is 6 past
  // KP_1, so index 6 + 1 = 7 gives VK_HOME.
  if (!numLock) {
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
      return {kNumpadWithoutNumLock[scancode - SDL_SCANCODE_KP_1 + 1], false};
    if (scancode == SDL_SCANCODE_KP_0) return {kNumpadWithoutNumLock[0], false};
    if (scancode == SDL_SCANCODE_KP_PERIOD) return {VK_DELETE, false};
  }
  // SDL_SCANCODE_C is 2 past SDL_SCANCODE_A, inside that run of 26, so it yields 'A' + 2 = 'C'.
  for (const KeyRun& run : kKeys)
    if (scancode >= run.first && scancode < run.first + run.count)
      return {run.firstKey + static_cast<UINT>(scancode - run.first), run.extended};
  return {};
}

}  // namespace pelko::display
