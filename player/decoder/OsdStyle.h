// How one layer of text over the picture is drawn: the on-screen messages or
// the captions. A plain record, copied whole by every receiver.
#pragma once

#include <windows.h>

struct OsdStyle {
  OsdStyle();

  BYTE hide;             // 1: the layer is not drawn
  BYTE bold;             // weight 900 when set, 300 when not
  COLORREF color;
  int fontSize;          // pixels for a 320-pixel-wide video, scaled with the video width
  int offsetX;           // caption block offset in source-video pixels
  int topMargin;         // OSD: percent of the video height; captions: source-video pixels
  int outlineType;       // -1 none, 1 wide, other values narrow
  COLORREF outlineColor;  // every sender sets it; 0 until then
  int charSpacing;        // percent of the font height; every sender sets it, 0 until then
  int lineSpacing;        // percent of the font height
  int align;              // 0 left, 1 centre, 2 right
  int sideMargin;         // percent of the video width kept free
  int noWrap;             // 1: over-wide lines are not cut
  int newlineBreaks;      // 1: CR and LF start a new line
  int aliasing;           // decoder overlay: 1 rasterized 4x, 2 rasterized 8x, else GDI
  WCHAR faceName[256];
};
