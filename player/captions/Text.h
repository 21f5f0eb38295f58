// A caption word of text: the only kind of word there is.
#pragma once

#include <memory>

#include "Word.h"

class CText : public CWord {
 public:
  // Measures the text in its style's font on dc: ascent, descent and width.
  CText(HDC dc, const CTextStyle& style, const WCHAR* text, int kind, bool eightSubsamples);

  bool MakePath() override;
  std::unique_ptr<CWord> Clone() const override;
  // Joins a text word of an equal style and kind; neither may end a line.
  bool Append(CWord* other) override;

 private:
  CText(const CText& other) : CWord(other, other.m_eightSubsamples) {}
  // The width of the text in the selected font, spacing added per character;
  // FALSE when a measurement fails.
  bool MeasureWidth(int* width) const;
};
