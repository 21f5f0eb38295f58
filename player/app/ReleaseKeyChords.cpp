/*
 * Read gathers, for each watched key, the modifiers seen from its press to its release and leaves
 * a verdict, which ReleasedAlone then hands out once. The release message must therefore go
 * through Read before the question is asked.
 */
#include "ReleaseKeyChords.h"

namespace {

int ModifierOf(WPARAM key) {
  switch (key) {
    case VK_CONTROL: return ReleaseKeyChords::kCtrl;
    case VK_SHIFT: return ReleaseKeyChords::kShift;
    case VK_MENU: return ReleaseKeyChords::kAlt;
  }
  return 0;
}

// Bit 30 of a key message's lParam: the key was already down, so the press is an auto-repeat.
constexpr LPARAM kWasDown = 1 << 30;

}  // namespace

void ReleaseKeyChords::Read(const MSG& msg, int held) {
  const bool press = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool release = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if (!press && !release) return;
  if (const int modifier = ModifierOf(msg.wParam); modifier != 0) {
    // A modifier pressed after the key still makes a chord, so it is added to the keys now down.
    if (press)
      for (Key& k : m_keys)
        if (k.down) k.with |= modifier;
    return;
  }
  for (Key& k : m_keys) {
    if (k.key != msg.wParam) continue;
    if (press) {
      // A first press starts afresh: a release the player never read (it went
      // to another program) left nothing behind.
      k.with = (msg.lParam & kWasDown) != 0 && k.down ? k.with | held : held;
      k.down = true;
      k.alone = false;
    } else if (k.down) {
      // Shift down, Down down, Shift up, Down up: held is 0 by now, but with still has kShift, so
      // the verdict is false.
      k.alone = (k.with | held) == 0;
      k.down = false;
    }
  }
}

bool ReleaseKeyChords::ReleasedAlone(WPARAM key) {
  for (Key& k : m_keys) {
    if (k.key != key) continue;
    const bool alone = k.alone;
    // Taken back once given, so asking twice cannot act twice on one release.
    k.alone = false;
    return alone;
  }
  return false;
}

int HeldChordModifiers() {
  return (GetKeyState(VK_CONTROL) < 0 ? ReleaseKeyChords::kCtrl : 0) |
         (GetKeyState(VK_SHIFT) < 0 ? ReleaseKeyChords::kShift : 0) |
         (GetKeyState(VK_MENU) < 0 ? ReleaseKeyChords::kAlt : 0);
}
