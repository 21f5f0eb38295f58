// Where the skinned list slider draws its thumb and which position a point
// on it stands for, and its picture: a track stretched between the arrows
// and one look of the thumb, or a plain area when nothing scrolls.
#pragma once

#include <windows.h>

struct ListSliderLook {
  HBITMAP track = nullptr;
  HBITMAP thumb = nullptr;  // three looks side by side: normal, pressed, hover
  int thumbFrame = 0;
  int upHeight = 0;    // the arrows' heights, 0 without them
  int downHeight = 0;
  BOOL scrollable = TRUE;
};

// The colour of a slider with nothing to scroll.
constexpr COLORREF kListSliderPlain = RGB(0x26, 0x26, 0x26);

// The thumb's top: below the up arrow, moved along the track by pos of range.
int ListSliderThumbTop(int upHeight, int downHeight, int clientHeight, int thumbHeight, int range, int pos);
// The position a point at y stands for, the thumb centred on it; -1 when the
// slider has no room to move the thumb in.
int ListSliderPosFromY(int range, int clientBottom, int thumbHeight, int y);
// Paints the slider over the client rectangle (0, 0, width, height);
// nothing when it scrolls but has no track (the trackbar paints itself).
void PaintListSlider(HDC dc, int width, int height, const ListSliderLook& look, int range, int pos);
