// SDL's key positions become the virtual keys a US keyboard gives on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include "display/sdl_key_map.h"

namespace {

using pelko::display::MapSdlScancode;

// Each row sends a key position and a Num Lock state through MapSdlScancode and checks both fields
// of the result. The rows with Num Lock off are numpad keys, whose result can depend on it:
// SDL_SCANCODE_KP_0 gives VK_NUMPAD0 with it on and VK_INSERT with it off.
TEST(SdlKeyMap, KeysMapToTheirVirtualKeysWithTheExtendedFlag) {
  struct Row {
    int line;
    SDL_Scancode scancode;
    bool numLock;
    UINT virtualKey;
    // Tells apart keys that share a virtual key: the numpad's Enter is VK_RETURN like the main
    // one, but extended.
    bool extended;
  };
// __LINE__ expands where ROW is used, so each row keeps its own source line. The checks in the
// loop sit on the same lines for all rows and could not tell which row failed.
#define ROW __LINE__
  const Row rows[] = {
      {ROW, SDL_SCANCODE_A, true, 'A', false},
      {ROW, SDL_SCANCODE_Z, true, 'Z', false},
      {ROW, SDL_SCANCODE_1, true, '1', false},
      {ROW, SDL_SCANCODE_0, true, '0', false},
      {ROW, SDL_SCANCODE_F1, true, VK_F1, false},
      {ROW, SDL_SCANCODE_F12, true, VK_F12, false},
      {ROW, SDL_SCANCODE_F13, true, VK_F13, false},
      {ROW, SDL_SCANCODE_F24, true, VK_F24, false},
      {ROW, SDL_SCANCODE_PAUSE, true, VK_PAUSE, false},
      {ROW, SDL_SCANCODE_PRINTSCREEN, true, VK_SNAPSHOT, true},
      {ROW, SDL_SCANCODE_GRAVE, true, VK_OEM_3, false},
      {ROW, SDL_SCANCODE_SLASH, true, VK_OEM_2, false},
      {ROW, SDL_SCANCODE_NONUSBACKSLASH, true, VK_OEM_102, false},
      {ROW, SDL_SCANCODE_UP, true, VK_UP, true},
      {ROW, SDL_SCANCODE_PAGEDOWN, true, VK_NEXT, true},
      {ROW, SDL_SCANCODE_RCTRL, true, VK_RCONTROL, true},
      {ROW, SDL_SCANCODE_LALT, true, VK_LMENU, false},
      {ROW, SDL_SCANCODE_RALT, true, VK_RMENU, true},
      {ROW, SDL_SCANCODE_KP_ENTER, true, VK_RETURN, true},
      {ROW, SDL_SCANCODE_KP_DIVIDE, true, VK_DIVIDE, true},
      {ROW, SDL_SCANCODE_KP_1, true, VK_NUMPAD1, false},
      {ROW, SDL_SCANCODE_KP_9, true, VK_NUMPAD9, false},
      {ROW, SDL_SCANCODE_KP_0, true, VK_NUMPAD0, false},
      {ROW, SDL_SCANCODE_KP_PERIOD, true, VK_DECIMAL, false},
      // Num Lock off: the numpad's editing keys, not extended (unlike the block's own).
      {ROW, SDL_SCANCODE_KP_7, false, VK_HOME, false},
      {ROW, SDL_SCANCODE_KP_2, false, VK_DOWN, false},
      {ROW, SDL_SCANCODE_KP_5, false, VK_CLEAR, false},
      {ROW, SDL_SCANCODE_KP_0, false, VK_INSERT, false},
      {ROW, SDL_SCANCODE_KP_PERIOD, false, VK_DELETE, false},
      {ROW, SDL_SCANCODE_KP_PLUS, false, VK_ADD, false},
      // Keys with no virtual key on this layout are dropped.
      {ROW, SDL_SCANCODE_UNKNOWN, true, 0, false},
      {ROW, SDL_SCANCODE_MUTE, true, 0, false},
      {ROW, SDL_SCANCODE_LANG1, true, 0, false},
  };
#undef ROW
  // EXPECT instead of ASSERT lets the loop go on after a mismatch, so one run reports every wrong
  // row.
  for (const Row& row : rows) {
    const auto mapped = MapSdlScancode(row.scancode, row.numLock);
    EXPECT_EQ(mapped.virtualKey, row.virtualKey) << "line " << row.line;
    EXPECT_EQ(mapped.extended, row.extended) << "line " << row.line;
  }
}

}  // namespace
