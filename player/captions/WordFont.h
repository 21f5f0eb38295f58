// The font of a caption word: its style's face, size and flags, with the
// ascent and descent it has in the word's measuring context.
#pragma once

#include "TextStyle.h"
#include "base/wintypes.h"
#include "gdi/gdi.h"
#include "gdi/unique_gdi_object.h"

class CWordFont {
 public:
  // Falls back to "Arial" when the style's face cannot be made.
  CWordFont(HDC dc, const CTextStyle& style);
  CWordFont(const CWordFont&) = delete;
  CWordFont& operator=(const CWordFont&) = delete;

  HFONT Get() const { return m_font.Get(); }
  // Deletes the font; the caller has deselected it.
  void Release() { m_font.Reset(); }

  int m_ascent = 0;   // the font's ascent and descent in eighths, rounded
  int m_descent = 0;

 private:
  UniqueGdiObject<HFONT> m_font;
};
