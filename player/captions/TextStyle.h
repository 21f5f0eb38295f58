// The style record that rasterized caption words copy: margins, outline,
// shadow, colours with their transparency, and the font.
#pragma once

#include "base/wintypes.h"

class CTextStyle {
 public:
  CTextStyle() { SetDefault(); }

  // White bold 18-pixel gothic at 105 %, black outline of 1, grey shadow.
  void SetDefault();
  // The fields that make the font: character set, face, size, scales,
  // spacing, weight, the three flags and the three angles.
  bool FontEquals(const CTextStyle& other) const;
  // Every field.
  bool Equals(const CTextStyle& other) const;

  RECT m_margins;
  int m_alignment;
  int m_borderStyle;       // 0 = outline by widening, other = no outline
  double m_outlineWidth;   // outline radius in subsamples
  double m_shadowDepth;    // shadow offset in pixels
  COLORREF m_colours[4];   // primary (body), secondary, outline, shadow
  BYTE m_alphas[4];        // 0 opaque to 255 invisible
  int m_charSet;
  WCHAR m_face[260];
  double m_fontSize;       // font height in pixels
  double m_scaleX, m_scaleY;  // percent
  double m_spacing;        // extra advance after each character, pixels
  int m_weight;
  BYTE m_italic, m_underline, m_strikeOut;
  BYTE m_extra;            // handed on to the rasterizer, which ignores it
  double m_angleZ, m_angleX, m_angleY;  // degrees
};
