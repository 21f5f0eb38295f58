// One display line of caption markup: its plain text and the tag marks that
// say where colours, font faces and DRCS glyphs take effect.
#pragma once

#include <memory>
#include <string>

#include "TagMark.h"
#include "base/wintypes.h"
#include "gdi/gdi.h"

class CMarkupLine {
 public:
  // Selects the constructor that reads markup (the one-argument constructor
  // takes plain text).
  struct FromMarkup {};

  // A line from one display line of markup (see SplitMarkupLines).
  CMarkupLine(FromMarkup, const WCHAR* markup);
  // A line holding a copy of plain text, without marks (null counts as empty).
  explicit CMarkupLine(const WCHAR* text);
  CMarkupLine(const CMarkupLine&) = delete;
  CMarkupLine& operator=(const CMarkupLine&) = delete;

  // A new line with the same text and copies of every mark, in its initial
  // colour and without a saved font.
  std::unique_ptr<CMarkupLine> Clone() const;
  // Appends a mark at the tail of the list.
  void AddMark(std::unique_ptr<TagMark> mark);
  // The width of the line in the font selected into dc: its text laid out on
  // one line plus the widths of its images at the font's scale.
  int GetWidth(HDC dc) const;

  // Writes the plain text of markup into text (room for the markup's length
  // plus one) and appends the marks.
  void ParseTags(const WCHAR* markup, WCHAR* text);
  // The record of the "<font" tag at tag; follows its colour.
  std::unique_ptr<TagRecord> ParseFontTag(const WCHAR* tag);
  // The record of the "<img" tag at tag.
  std::unique_ptr<TagRecord> ParseImgTag(const WCHAR* tag);

  HFONT m_savedFont = nullptr;           // restored by painting at its end
  std::u16string m_text;                 // the plain text
  int m_renderScale = 0;                 // 0, 4 or 8, set by painting
  COLORREF m_currentColour = 0xFFFFFF;   // the last colour a font tag gave
  TagMarkList m_marks;
};
