// HTML colour names of caption markup.
#pragma once

#include "base/wintypes.h"

// The COLORREF of a CSS3 colour keyword (ASCII letters in any case). The
// table leaves out the alternative spellings darkgrey, darkslategrey, dimgrey,
// grey, lightgray, lightslategrey and slategrey. False for any other name.
bool LookupColorName(const WCHAR* name, COLORREF* colour);

// Exchanges the lowest and the third byte and clears the highest: COLORREF to
// 0xRRGGBB and back.
inline DWORD SwapColorRefOrder(DWORD c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
