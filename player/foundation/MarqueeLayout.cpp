/*
 * Decides whether two texts fit side by side or have to scroll, advances the scroll offset, and
 * tells whether the shown texts are still the wanted ones.
 */
#include "MarqueeLayout.h"

#include <cwctype>

namespace {

bool EqualIgnoringCase(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return a == b;
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (std::towlower(*a) != std::towlower(*b)) return false;
  // At least one text has ended here, so "abc" and "abcd" differ.
  return *a == *b;
}

}  // namespace

MarqueeLayout LayOutMarquee(int windowWidth, int firstWidth, int secondWidth) {
  const int wrap = windowWidth + firstWidth + kMarqueeGap + secondWidth;
  // An exact fit still counts as fitting.
  if (firstWidth + secondWidth + kMarqueeGap <= windowWidth)
    return MarqueeLayout{false, 0, 0, firstWidth + kMarqueeGap, 0, 0};
  return MarqueeLayout{true, wrap + windowWidth, windowWidth, windowWidth + firstWidth + kMarqueeGap, windowWidth, wrap};
}

int NextMarqueeOffset(int offset, int wrapLimit) {
  offset += kMarqueeStep;
  // The limit itself is still a valid offset.
  return offset > wrapLimit ? 0 : offset;
}

bool SameMarqueeTexts(LPCWSTR shownFirst, LPCWSTR shownSecond, LPCWSTR first, LPCWSTR second) {
  // Without this, two null texts would count as equal.
  if (shownFirst == nullptr) return false;
  return EqualIgnoringCase(shownFirst, first) && EqualIgnoringCase(shownSecond, second);
}
