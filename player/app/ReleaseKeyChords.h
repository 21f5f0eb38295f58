// Up, Down and F8 act on their release, but not when they were part of a
// chord with Ctrl, Shift or Alt. A remote control or a key macro lets the
// modifier go before the key (Shift down, Down down, Shift up, Down up), so
// the modifiers held at the release alone would take Shift+Down for Down: a
// key is chorded when a modifier was held at any moment while it was down.
// The record is kept for the whole player: whichever window holds the
// keyboard, and whether or not an accelerator takes the chord's press.
#pragma once

#include <windows.h>

class ReleaseKeyChords {
 public:
  static constexpr int kCtrl = 1;
  static constexpr int kShift = 2;
  static constexpr int kAlt = 4;

  // A key message the thread reads, before any window sees it, with the
  // modifiers held then. A window that hands a key message on posts a copy,
  // read again before the next key: it changes nothing.
  void Read(const MSG& msg, int held);
  // Whether the last release of Up, Down or F8 ended a press that went down
  // and up alone; answered once for each release.
  bool ReleasedAlone(WPARAM key);

 private:
  struct Key {
    WPARAM key;
    bool down;
    int with;    // the modifiers held at some moment since it went down
    bool alone;  // the verdict of its last release, not yet asked for
  };
  Key m_keys[3] = {{VK_UP, false, 0, false}, {VK_DOWN, false, 0, false}, {VK_F8, false, 0, false}};
};

// Ctrl, Shift and Alt as the thread has them with the key message now read.
int HeldChordModifiers();
