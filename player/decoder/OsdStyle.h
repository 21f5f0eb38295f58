// How one layer of overlay text is drawn (the on-screen messages or the
// captions): a plain record that receivers copy whole.
#pragma once

#include <windows.h>

struct OsdStyle {
  BYTE hide = 0;
  BYTE bold = 0;                // weight 900 when set, 300 when not
  COLORREF color = 0xC0C0C0;
  int fontSize = 16;            // pixels for a 320-pixel-wide video
  int offsetX = 0;
  int topMargin = 0;            // OSD: percent of the height; captions: pixels from the bottom
  int outlineType = 0;
  COLORREF outlineColor = 0;
  int charSpacing = 0;          // percent of the font height
  int lineSpacing = 0;          // percent of the font height
  int align = 1;                // 0 left, 1 centre, 2 right
  int sideMargin = 0;           // percent of the width
  int noWrap = 0;
  int newlineBreaks = 1;
  int aliasing = 2;             // 1 rasterized 4x, 2 rasterized 8x, else GDI
  WCHAR faceName[256] = u"MS PGothic";
};
