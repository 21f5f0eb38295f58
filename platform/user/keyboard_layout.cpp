// The US keyboard layout.
#include "user/keyboard_layout.h"

#include "user/input.h"

namespace {

// One row per virtual key: plain is typed without Shift, shifted with it. Zero in both marks a key
// that has a scan code but types nothing.
struct Key {
  UINT vk;
  BYTE scan;
  char plain;
  char shifted;
};

// Keys that type characters or have fixed scan codes. Letters and digits are
// worked out below.
constexpr Key kKeys[] = {
    {VK_ESCAPE, 0x01, 0x1B, 0x1B}, {VK_BACK, 0x0E, 0x08, 0x08},     {VK_TAB, 0x0F, '\t', '\t'},
    {VK_RETURN, 0x1C, '\r', '\r'}, {VK_SPACE, 0x39, ' ', ' '},      {VK_OEM_MINUS, 0x0C, '-', '_'},
    {VK_OEM_PLUS, 0x0D, '=', '+'}, {VK_OEM_4, 0x1A, '[', '{'},      {VK_OEM_6, 0x1B, ']', '}'},
    {VK_OEM_1, 0x27, ';', ':'},    {VK_OEM_7, 0x28, '\'', '"'},     {VK_OEM_3, 0x29, '`', '~'},
    {VK_OEM_5, 0x2B, '\\', '|'},   {VK_OEM_COMMA, 0x33, ',', '<'},  {VK_OEM_PERIOD, 0x34, '.', '>'},
    {VK_OEM_2, 0x35, '/', '?'},    {VK_OEM_102, 0x56, '\\', '|'},   {VK_MULTIPLY, 0x37, '*', '*'},
    {VK_SUBTRACT, 0x4A, '-', '-'}, {VK_ADD, 0x4E, '+', '+'},        {VK_DECIMAL, 0x53, '.', '.'},
    {VK_DIVIDE, 0x35, '/', '/'},   {VK_LSHIFT, 0x2A, 0, 0},         {VK_RSHIFT, 0x36, 0, 0},
    {VK_SHIFT, 0x2A, 0, 0},        {VK_LCONTROL, 0x1D, 0, 0},       {VK_RCONTROL, 0x1D, 0, 0},
    {VK_CONTROL, 0x1D, 0, 0},      {VK_LMENU, 0x38, 0, 0},          {VK_RMENU, 0x38, 0, 0},
    {VK_MENU, 0x38, 0, 0},         {VK_CAPITAL, 0x3A, 0, 0},        {VK_NUMLOCK, 0x45, 0, 0},
    {VK_SCROLL, 0x46, 0, 0},       {VK_PAUSE, 0x45, 0, 0},          {VK_SNAPSHOT, 0x37, 0, 0},
    {VK_HOME, 0x47, 0, 0},         {VK_UP, 0x48, 0, 0},             {VK_PRIOR, 0x49, 0, 0},
    {VK_LEFT, 0x4B, 0, 0},         {VK_RIGHT, 0x4D, 0, 0},          {VK_END, 0x4F, 0, 0},
    {VK_DOWN, 0x50, 0, 0},         {VK_NEXT, 0x51, 0, 0},           {VK_INSERT, 0x52, 0, 0},
    {VK_DELETE, 0x53, 0, 0},       {VK_LWIN, 0x5B, 0, 0},           {VK_RWIN, 0x5C, 0, 0},
    {VK_APPS, 0x5D, 0, 0},         {VK_F11, 0x57, 0, 0},            {VK_F12, 0x58, 0, 0},
};

constexpr BYTE kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                   0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit. These codes are shared with the navigation keys, so numpad 7 and VK_HOME
// both give 0x47; PelkoIsExtendedKey tells such pairs apart.
constexpr BYTE kNumpadScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
// Indexed by the digit's value, not its place on the keyboard, so the character for '0' comes
// first and '2' gives '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Null for a key outside kKeys. That includes letters, digits, numpad digits and F1 to F10, so
// callers must work those out before asking here.
const Key* Find(UINT vk) {
  for (const Key& k : kKeys)
    if (k.vk == vk) return &k;
  return nullptr;
}

}  // namespace

UINT PelkoGenericKey(UINT key) {
  switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
  }
  return key;
}

// Anything but VK_SHIFT and VK_CONTROL gives VK_LMENU, so pass only one of the three generic
// modifiers.
UINT PelkoLeftKeyOf(UINT modifier) {
  return modifier == VK_SHIFT ? VK_LSHIFT : modifier == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
}

UINT PelkoScanCodeOf(UINT key) {
  if (key >= 'A' && key <= 'Z') return kLetterScans[key - 'A'];
  // '5' gives 0x02 + 4 = 0x06. '0' follows '9' on the keyboard row, hence its own case.
  if (key >= '1' && key <= '9') return 0x02 + (key - '1');
  if (key == '0') return 0x0B;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return kNumpadScans[key - VK_NUMPAD0];
  // F1 to F10 have consecutive codes, up to 0x3B + 9 = 0x44. F11 and F12 do not continue the run
  // and come from kKeys.
  if (key >= VK_F1 && key <= VK_F10) return 0x3B + (key - VK_F1);
  const Key* k = Find(key);
  return k ? k->scan : 0;
}

// Separates keys with equal scan codes, such as VK_DIVIDE and VK_OEM_2 (both 0x35). VK_RSHIFT is
// absent because its code already differs from the left one's.
bool PelkoIsExtendedKey(UINT key) {
  switch (key) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS: return true;
  }
  return false;
}

WCHAR PelkoCharOfKey(UINT key, bool shift, bool capsLock, bool ctrl) {
  // Ctrl is settled first and never falls through to the plain characters; Caps Lock plays no part
  // in it, and Shift matters only for '6' and minus.
  if (ctrl) {
    // Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (key >= 'A' && key <= 'Z') return (WCHAR)(key - 'A' + 1);
    switch (key) {
      case VK_OEM_4: return 0x1B;
      case VK_OEM_5: return 0x1C;
      case VK_OEM_6: return 0x1D;
      case VK_RETURN: return 0x0A;
      case VK_BACK: return 0x7F;
      case VK_ESCAPE: return 0x1B;
      case VK_SPACE: return ' ';
      case VK_CANCEL: return 0x03;
    }
    if (shift && key == '6') return 0x1E;
    if (shift && key == VK_OEM_MINUS) return 0x1F;
    return 0;
  }
  // Shift and Caps Lock cancel each other: with both on, a letter is lower case. The digits and
  // kKeys below look at Shift alone.
  if (key >= 'A' && key <= 'Z') return (WCHAR)(shift != capsLock ? key : key - 'A' + 'a');
  if (key >= '0' && key <= '9') return (WCHAR)(shift ? kShiftedDigits[key - '0'] : key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return (WCHAR)('0' + key - VK_NUMPAD0);
  const Key* k = Find(key);
  return k ? (WCHAR)(BYTE)(shift ? k->shifted : k->plain) : 0;
}
