/*
 * Sets a style's starting values and compares two styles field by field. Equals checks the layout,
 * colour and border fields itself and leaves the rest to FontEquals; together they cover each
 * field that SetDefault sets. A new field belongs in one of them, or CText::Append could join
 * words whose styles differ in it.
 */
#include "TextStyle.h"

#include <algorithm>
#include <iterator>

namespace {

// Stops at the first difference or the shared NUL, so "ab" and "abc" differ; case counts.
bool SameText(const WCHAR* a, const WCHAR* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

}  // namespace

void CTextStyle::SetDefault() {
  m_margins = RECT{20, 20, 20, 20};
  m_alignment = 2;
  m_borderStyle = 0;
  m_outlineWidth = 1.0;
  m_shadowDepth = 0.0;
  m_colours[0] = 0xFFFFFF;
  m_colours[1] = 0x00FFFF;
  m_colours[2] = 0x000000;
  m_colours[3] = 0x909090;
  m_alphas[0] = m_alphas[1] = m_alphas[2] = 0;
  m_alphas[3] = 160;
  m_charSet = 1;  // DEFAULT_CHARSET
  constexpr char16_t kFace[] = u"MS PGothic";
  // Zeroes the whole array first, so no remains of a longer earlier name follow the copied one.
  std::fill(std::begin(m_face), std::end(m_face), WCHAR{0});
  std::copy(std::begin(kFace), std::end(kFace), m_face);
  m_fontSize = 18.0;
  m_scaleX = m_scaleY = 105.0;
  m_spacing = 0.0;
  m_weight = 700;
  m_italic = m_underline = m_strikeOut = 0;
  m_extra = 0;
  m_angleZ = m_angleX = m_angleY = 0.0;
}

// Sizes, scales and angles are compared exactly, with no tolerance: 18.0 and 18.01 count as
// different fonts.
bool CTextStyle::FontEquals(const CTextStyle& other) const {
  return m_charSet == other.m_charSet && SameText(m_face, other.m_face) && m_fontSize == other.m_fontSize &&
         m_scaleX == other.m_scaleX && m_scaleY == other.m_scaleY && m_spacing == other.m_spacing &&
         m_weight == other.m_weight && m_italic == other.m_italic && m_underline == other.m_underline &&
         m_strikeOut == other.m_strikeOut && m_angleZ == other.m_angleZ && m_angleX == other.m_angleX &&
         m_angleY == other.m_angleY;
}

bool CTextStyle::Equals(const CTextStyle& other) const {
  return m_margins.left == other.m_margins.left && m_margins.top == other.m_margins.top &&
         m_margins.right == other.m_margins.right && m_margins.bottom == other.m_margins.bottom &&
         m_alignment == other.m_alignment && m_borderStyle == other.m_borderStyle &&
         m_outlineWidth == other.m_outlineWidth && m_shadowDepth == other.m_shadowDepth &&
         std::equal(std::begin(m_colours), std::end(m_colours), std::begin(other.m_colours)) &&
         std::equal(std::begin(m_alphas), std::end(m_alphas), std::begin(other.m_alphas)) &&
         m_extra == other.m_extra && FontEquals(other);
}
