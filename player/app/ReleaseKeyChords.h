// Up, Down and F8 act on their release, but not when they were part of a
// chord with Ctrl, Shift or Alt. A remote control or a key macro lets the
// modifier go before the key (Shift down, Down down, Shift up, Down up), so
// the modifiers held at the release alone would take Shift+Down for Down: a
// key is chorded when a modifier was held at any moment while it was down.
#pragma once

#include <windows.h>

class ReleaseKeyChords {
 public:
  static constexpr int kCtrl = 1;
  static constexpr int kShift = 2;
  static constexpr int kAlt = 4;

  // A key press the window reads (its own or handed on, before the
  // accelerator table takes it), with the modifiers held then.
  void Pressed(WPARAM key, bool repeat, int held);
  // The release of Up, Down or F8, with the modifiers held then: true when
  // the key went down and up alone.
  bool ReleasedAlone(WPARAM key, int held);

 private:
  struct Key {
    WPARAM key;
    bool down;
    int with;  // the modifiers held at some moment since it went down
  };
  Key m_keys[3] = {{VK_UP, false, 0}, {VK_DOWN, false, 0}, {VK_F8, false, 0}};
};

// Ctrl, Shift and Alt as the thread has them with the key message now read.
int HeldChordModifiers();
