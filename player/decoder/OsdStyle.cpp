/*
 * Gives a new style its defaults: visible, light grey, centred 16-pixel text, not bold, with the
 * face name in a buffer zeroed to its end.
 */
#include "OsdStyle.h"

#include <cstring>

OsdStyle::OsdStyle()
    : hide(0),
      bold(0),
      color(0xC0C0C0),
      fontSize(16),
      offsetX(0),
      topMargin(0),
      outlineType(0),
      outlineColor(0),
      charSpacing(0),
      lineSpacing(0),
      align(1),
      sideMargin(0),
      noWrap(0),
      newlineBreaks(1),
      aliasing(2) {
  static const WCHAR kDefaultFace[] = u"MS PGothic";
  std::memset(faceName, 0, sizeof(faceName));
  std::memcpy(faceName, kDefaultFace, sizeof(kDefaultFace));
}
