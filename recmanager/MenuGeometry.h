// The gradient menu's arithmetic: the side bar's colour bands, where a menu
// window goes on the desktop, and which items a key names as mnemonic.
#pragma once

#include <afxwin.h>

#include <vector>

struct GradientBand {
  int y;
  int height;
  COLORREF color;
};

// The bands of a vertical gradient over a strip of the given height starting
// at top: bottomColor at the bottom, rising to topColor at the top, in bands
// height / 128 (at least 1) high; the topmost band is thinner when the
// height is no multiple of that.
std::vector<GradientBand> GradientBands(int top, int height, COLORREF topColor, COLORREF bottomColor);

// A top-level menu at `at` (brought inside the desktop's top and left edges),
// moved left, up, or both when it would pass the desktop's right or bottom edge.
POINT PlaceTopLevelMenu(POINT at, SIZE size, const RECT& desktop);
// A submenu beside its item: right of it top-aligned, right bottom-aligned,
// left top-aligned, left bottom-aligned; the first that fits inside the desktop
// without touching an edge (the last one when none does).
POINT PlaceSubmenu(const RECT& item, SIZE size, const RECT& desktop);

// The positions of the items whose text has "&" followed by key (compared in
// upper case); "&&" is a literal ampersand.
std::vector<int> MnemonicMatches(const std::vector<CString>& texts, WCHAR key);

// The text without its "&" marks ("&&" stays one "&").
CString WithoutMnemonicMarks(const CString& text);
