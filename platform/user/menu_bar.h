// A top-level window's menu bar: one row under the caption, part of the
// frame. The menus themselves live above this area, which lends the layout,
// drawing and tracking of a bar through hooks it sets at load.
#pragma once

#include "base/wintypes.h"

struct PelkoMenuBarHooks {
  HMENU (*load)(HINSTANCE instance, LPCWSTR name);
  BOOL (*isMenu)(HMENU menu);
  BOOL (*destroy)(HMENU menu);
  // Draws the bar's items into `bar` (window coordinates of the DC).
  void (*draw)(HWND window, HMENU menu, HDC dc, const RECT& bar);
  // A press at a screen point of the bar (given on the screen): opens the item's submenu.
  void (*track)(HWND window, HMENU menu, const RECT& bar, POINT screen);
  // The keyboard takes the bar (given on the screen): on its first item, or
  // with a mnemonic (not 0) the item that has it, opened.
  void (*keys)(HWND window, HMENU menu, const RECT& bar, WCHAR mnemonic);
};

PELKO_API void PelkoSetMenuBarHooks(const PelkoMenuBarHooks& hooks);

extern "C" {
// Gives a top-level window a menu bar (null takes it away); the frame grows
// or shrinks by the bar. The menu is destroyed with the window.
PELKO_API BOOL WINAPI SetMenu(HWND window, HMENU menu);
PELKO_API HMENU WINAPI GetMenu(HWND window);
PELKO_API BOOL WINAPI DrawMenuBar(HWND window);
}

// Layer-internal: the hooks' parts the window and dialog code use.
HMENU PelkoLoadMenuForDialog(HINSTANCE instance, LPCWSTR name);
bool PelkoIsMenu(HMENU menu);
void PelkoDestroyMenuBar(HMENU menu);
void PelkoDrawMenuBar(HWND window, HMENU menu, HDC dc, const RECT& bar);
void PelkoTrackMenuBar(HWND window, POINT screen);
// SC_KEYMENU: F10 or Alt alone (mnemonic 0), or Alt with a character. False
// when the window has no menu bar.
bool PelkoMenuBarKeys(HWND window, WCHAR mnemonic);
