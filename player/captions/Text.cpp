/*
 * Measures a text word when it is built, and later turns it into a glyph outline through the
 * capture brackets inherited from the rasterizer. Measuring and outlining each make the font anew
 * from the style and select it only for their own duration. Both apply spacing the same way, so
 * the measured width matches the glyph positions.
 */
#include "Text.h"

#include <windows.h>

#include "WordFont.h"

CText::CText(HDC dc, const CTextStyle& style, const WCHAR* text, int kind, bool eightSubsamples)
    : CWord(dc, style, text, kind, eightSubsamples) {
  CWordFont font(m_dc, m_style);
  m_ascent = static_cast<int>(font.m_ascent * m_style.m_scaleY / 100);
  m_descent = static_cast<int>(font.m_descent * m_style.m_scaleY / 100);
  if (font.Get()) {
    HGDIOBJ old = SelectObject(m_dc, font.Get());
    int width = 0;
    // Scales the extent, then divides by 8 with rounding: at scale 100 an extent of 85 gives 89 >>
    // 3 = 11.
    if (MeasureWidth(&width)) m_width = static_cast<int>(m_style.m_scaleX / 100 * width + 4) >> 3;
    SelectObject(m_dc, old);
  }
  font.Release();
}

bool CText::MeasureWidth(int* width) const {
  const int length = static_cast<int>(m_text.size());
  SIZE extent{};
  if (m_style.m_spacing == 0) {
    if (!GetTextExtentPoint32W(m_dc, m_text.c_str(), length, &extent)) return false;
    *width = extent.cx;
    return true;
  }
  int sum = 0;
  for (int i = 0; i < length; ++i) {
    if (!GetTextExtentPoint32W(m_dc, m_text.c_str() + i, 1, &extent)) return false;
    // The cast drops the fraction for each character, so a spacing of 1.6 adds 1.
    sum += extent.cx + static_cast<int>(m_style.m_spacing);
  }
  *width = sum;
  return true;
}

bool CText::MakePath() {
  CWordFont font(m_dc, m_style);
  if (!font.Get()) return false;
  HGDIOBJ old = SelectObject(m_dc, font.Get());
  const int length = static_cast<int>(m_text.size());
  bool measured = true;
  SIZE extent{};
  if (m_style.m_spacing == 0) {
    measured = GetTextExtentPoint32W(m_dc, m_text.c_str(), length, &extent) != FALSE;
    if (measured) {
      BeginCapture(m_dc);
      TextOutW(m_dc, 0, 0, m_text.c_str(), length);
      EndCapture(m_dc);
    }
  } else {
    // Character by character, each one spacing further than its advance.
    int sum = 0;
    for (int i = 0; i < length && measured; ++i) {
      measured = GetTextExtentPoint32W(m_dc, m_text.c_str() + i, 1, &extent) != FALSE;
      if (!measured) break;
      // The first character discards the old path; later ones add to it, each moved right by the
      // sum so far.
      BeginPartialCapture(m_dc, i == 0);
      TextOutW(m_dc, 0, 0, m_text.c_str() + i, 1);
      EndPartialCapture(m_dc, sum, 0);
      sum += extent.cx + static_cast<int>(m_style.m_spacing);
    }
  }
  // The old font goes back first, since GDI does not delete a font properly while it is selected.
  SelectObject(m_dc, old);
  font.Release();
  return measured;
}

std::unique_ptr<CWord> CText::Clone() const { return std::unique_ptr<CWord>(new CText(*this)); }

bool CText::Append(CWord* other) {
  auto* text = dynamic_cast<CText*>(other);
  if (!text || m_text.empty() || text->m_text.empty() || !m_style.Equals(text->m_style) || m_lineBreak ||
      text->m_lineBreak || m_kind != text->m_kind)
    return false;
  m_text += text->m_text;
  m_whitespace = m_whitespace && text->m_whitespace;
  // Widths add up without measuring again; ascent and descent stay, as the styles are equal.
  m_width += text->m_width;
  // The longer text makes earlier drawing results stale.
  m_drawn = false;
  m_lastPosition = POINT{INT_MAX, INT_MAX};
  return true;
}
