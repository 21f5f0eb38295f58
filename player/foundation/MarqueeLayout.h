// The marquee's arithmetic: two texts side by side 10 pixels apart, or, when
// they do not fit, drawn once into a strip a window wider on both sides that
// slides 2 pixels left per tick and starts again after the second text.
#pragma once

#include <windows.h>

constexpr int kMarqueeGap = 10;
constexpr int kMarqueeStep = 2;
constexpr UINT kMarqueeTickMs = 100;
constexpr UINT kMarqueeWaitMs = 2000;

struct MarqueeLayout {
  bool scrolls;     // false: the texts fit and stand still
  int stripWidth;   // W + w1 + 10 + w2 + W
  int firstLeft;    // the first text's left edge in the strip
  int secondLeft;   // the second's
  int startOffset;  // the strip's x at the window's left edge at first (W)
  int wrapLimit;    // past it the strip starts again at 0
};

// For a window W wide and texts w1 and w2 wide.
MarqueeLayout LayOutMarquee(int windowWidth, int firstWidth, int secondWidth);
// One tick on from offset.
int NextMarqueeOffset(int offset, int wrapLimit);
// True when both texts equal the shown ones but for letter case (no text shown: false).
bool SameMarqueeTexts(LPCWSTR shownFirst, LPCWSTR shownSecond, LPCWSTR first, LPCWSTR second);
