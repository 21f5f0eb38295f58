/*
 * Builds the GDI font for a word and measures it once in the word's own device context.
 */
#include "WordFont.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

CWordFont::CWordFont(HDC dc, const CTextStyle& style) {
  LOGFONTW font{};
  // A positive height asks GDI for the cell height, not the character height.
  font.lfHeight = static_cast<LONG>(style.m_fontSize + 0.5);
  font.lfWeight = style.m_weight;
  font.lfItalic = style.m_italic ? 255 : 0;
  font.lfUnderline = style.m_underline ? 255 : 0;
  font.lfStrikeOut = style.m_strikeOut ? 255 : 0;
  font.lfCharSet = static_cast<BYTE>(style.m_charSet);
  font.lfQuality = ANTIALIASED_QUALITY;
  // Copies at most 31 characters; the zeroed last element ends a longer name.
  std::copy_n(style.m_face, LF_FACESIZE - 1, font.lfFaceName);
  m_font.Reset(CreateFontIndirectW(&font));
  if (!m_font) {
    constexpr char16_t kFallback[] = u"Arial";
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), WCHAR{0});
    std::copy(std::begin(kFallback), std::end(kFallback), font.lfFaceName);
    m_font.Reset(CreateFontIndirectW(&font));
  }
  if (!m_font) return;
  HGDIOBJ old = SelectObject(dc, m_font.Get());
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc, &metrics)) {
    // Adding 4 before the shift rounds to nearest: 61 gives 8, 59 gives 7.
    m_ascent = (metrics.tmAscent + 4) >> 3;
    m_descent = (metrics.tmDescent + 4) >> 3;
  }
  // A font still selected into a context cannot be deleted, so the old one goes back.
  SelectObject(dc, old);
}
