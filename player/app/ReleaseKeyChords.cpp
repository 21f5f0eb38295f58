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

}  // namespace

void ReleaseKeyChords::Pressed(WPARAM key, bool repeat, int held) {
  if (const int modifier = ModifierOf(key); modifier != 0) {
    for (Key& k : m_keys)
      if (k.down) k.with |= modifier;
    return;
  }
  for (Key& k : m_keys) {
    if (k.key != key) continue;
    // A first press starts afresh: a release that went to another window left nothing behind.
    k.with = repeat && k.down ? k.with | held : held;
    k.down = true;
  }
}

bool ReleaseKeyChords::ReleasedAlone(WPARAM key, int held) {
  int with = held;
  for (Key& k : m_keys) {
    if (k.key != key) continue;
    if (k.down) with |= k.with;
    k = Key{k.key, false, 0};
  }
  return with == 0;
}

int HeldChordModifiers() {
  return (GetKeyState(VK_CONTROL) < 0 ? ReleaseKeyChords::kCtrl : 0) |
         (GetKeyState(VK_SHIFT) < 0 ? ReleaseKeyChords::kShift : 0) |
         (GetKeyState(VK_MENU) < 0 ? ReleaseKeyChords::kAlt : 0);
}
