// One run of caption text in one style, rasterized: its outline is captured
// from a font 64 (or 32) times the text's size, transformed, and turned into
// masks that are rebuilt only when the subsample phase of its position moves.
#pragma once

#include <climits>
#include <memory>
#include <string>

#include "Rasterizer.h"
#include "TextStyle.h"
#include "base/wintypes.h"

class CWord : public Rasterizer {
 public:
  // dc is the word's measuring context for its whole life: every font
  // selection, extent and path capture of the word happens on it.
  CWord(HDC dc, const CTextStyle& style, const WCHAR* text, int kind, bool eightSubsamples);
  ~CWord() override = default;

  // Captures the outline of the text; FALSE when it cannot be measured.
  virtual bool MakePath() = 0;
  // A new word with the same text, style, kind and subsample mode.
  virtual std::unique_ptr<CWord> Clone() const = 0;
  // Joins other to this word when they can be drawn as one.
  virtual bool Append(CWord* other) { return false; }

  // Scales and rotates the captured path about (originX, originY) in path units.
  void Transform(int originX, int originY);
  // Makes sure the masks for subsample position (x, y) exist.
  void Paint(int x, int y, int originX, int originY);

  // Subsamples per pixel, which also scale the origin of the transform.
  int Subsamples() const { return m_eightSubsamples ? 8 : 4; }

  bool m_drawn = false;
  POINT m_lastPosition{INT_MAX, INT_MAX};
  std::u16string m_text;
  bool m_whitespace = false;
  bool m_lineBreak = false;
  // Font size and spacing in path units, shadow depth in subsamples.
  CTextStyle m_style;
  int m_kind;
  int m_width = 0;    // subsamples
  int m_ascent = 0;
  int m_descent = 0;

 protected:
  // A copy of other's text, style, kind and measures, without path or masks.
  CWord(const CWord& other, bool eightSubsamples);

  HDC m_dc;

 private:
  bool HasOutline() const { return m_style.m_borderStyle == 0 && m_style.m_outlineWidth > 0; }
  bool BuildMasksAt(int x, int y);
};
