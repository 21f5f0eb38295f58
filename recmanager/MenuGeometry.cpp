/*
 * Computes colours, positions and mnemonic matches for the gradient menu from its arguments alone.
 * Nothing is kept between calls and no window is touched, so each result can be checked by hand.
 */
#include "MenuGeometry.h"

#include <algorithm>

namespace {

// One channel between the two colours, t of the way from bottom (0) to top (height).
int Channel(int bottom, int top, int t, int height) {
  // Going from 255 at the bottom to 0 at the top, t = 64 of height 256 gives 255 - 63 = 192. The
  // height must not be 0, which GradientBands rules out.
  return top >= bottom ? bottom + (top - bottom) * t / height : bottom - (bottom - top) * t / height;
}

WCHAR Upper(WCHAR c) {
  WCHAR text[2] = {c, 0};
  CharUpperW(text);
  return text[0];
}

bool Fits(LONG left, LONG top, SIZE size, const RECT& desktop) {
  return left > desktop.left && top > desktop.top && left + size.cx < desktop.right && top + size.cy < desktop.bottom;
}

}  // namespace

std::vector<GradientBand> GradientBands(int top, int height, COLORREF topColor, COLORREF bottomColor) {
  std::vector<GradientBand> bands;
  if (height <= 0) return bands;
  const int band = std::max(1, height / 128);
  int t = band;
  // Bands come out from the bottom up, without gaps. Height 257 gives bands of 2; the last has v =
  // 1 and is 1 high, and t = 258 is cut to 257, so it gets exactly topColor.
  for (int v = height; v > 0; v -= band, t += band) {
    const int tt = std::min(t, height);
    const COLORREF color = RGB(Channel(GetRValue(bottomColor), GetRValue(topColor), tt, height),
                               Channel(GetGValue(bottomColor), GetGValue(topColor), tt, height),
                               Channel(GetBValue(bottomColor), GetBValue(topColor), tt, height));
    // A strip that is no multiple of the band ends in a thinner band, inside the strip.
    const int y = std::max(top, top + v - band);
    bands.push_back(GradientBand{y, top + v - y, color});
  }
  return bands;
}

POINT PlaceTopLevelMenu(POINT at, SIZE size, const RECT& desktop) {
  // A point above or left of the desktop (the tray handler raises the cursor's by 10) starts at its edge.
  at.x = std::max(at.x, desktop.left);
  at.y = std::max(at.y, desktop.top);
  if (at.x + size.cx < desktop.right && at.y + size.cy < desktop.bottom) return at;
  // On a 1920 x 1080 desktop a 200 x 150 menu at (1900, 1050) passes both edges and goes to (1700,
  // 900). If no place fits, the point stays.
  const LONG left = at.x - size.cx, up = at.y - size.cy;
  if (left >= desktop.left && at.y + size.cy <= desktop.bottom) return POINT{left, at.y};
  if (at.x + size.cx <= desktop.right && up >= desktop.top) return POINT{at.x, up};
  if (left >= desktop.left && up >= desktop.top) return POINT{left, up};
  return at;
}

POINT PlaceSubmenu(const RECT& item, SIZE size, const RECT& desktop) {
  const POINT choices[] = {{item.right, item.top},
                           {item.right, item.bottom - size.cy},
                           {item.left - size.cx, item.top},
                           {item.left - size.cx, item.bottom - size.cy}};
  // With an item at 100..300 by 1000..1020 on that desktop, a 200 x 150 submenu at (300, 1000)
  // would end at 1150, so (300, 870) is taken.
  for (const POINT& p : choices)
    if (Fits(p.x, p.y, size, desktop)) return p;
  return choices[3];
}

std::vector<int> MnemonicMatches(const std::vector<CString>& texts, WCHAR key) {
  std::vector<int> matches;
  const WCHAR wanted = Upper(key);
  for (size_t i = 0; i < texts.size(); ++i) {
    const CString& text = texts[i];
    for (int k = 0; k + 1 < text.GetLength(); ++k) {
      if (text[k] != u'&') continue;
      if (text[k + 1] == u'&') {
        ++k;
        continue;
      }
      if (Upper(text[k + 1]) == wanted) matches.push_back((int)i);
      // The first single mark decides, even when it does not match. Each item is thus listed at
      // most once, in ascending order, which MenuToolBar::OnMnemonic needs for its search.
      break;
    }
  }
  return matches;
}

CString WithoutMnemonicMarks(const CString& text) {
  CString plain;
  for (int k = 0; k < text.GetLength(); ++k) {
    // Steps onto the character after the mark, which is then copied: "&Copy A&&B" gives "Copy
    // A&B". A lone mark at the end is dropped.
    if (text[k] == u'&' && k + 1 < text.GetLength()) ++k;
    else if (text[k] == u'&') continue;
    plain += text[k];
  }
  return plain;
}
