// Caption markup fitted to a width: display lines, each no wider than a
// maximum where that can be done, and their measures. All measuring uses the
// font the caller has selected into the device context.
#pragma once

#include <memory>
#include <vector>

#include "MarkupLine.h"
#include "base/wintypes.h"

class CMarkupLines : public std::vector<std::unique_ptr<CMarkupLine>> {
 public:
  CMarkupLines() = default;
  // Lays markup out: its display lines, those at least maxWidth wide cut into
  // about equal pieces, at word boundaries with wrap, between characters
  // without. A maxWidth of 0 or less counts as 1.
  CMarkupLines(HDC dc, int maxWidth, bool wrap, const WCHAR* markup, bool newlineBreaks);
  CMarkupLines(const CMarkupLines&) = delete;
  CMarkupLines& operator=(const CMarkupLines&) = delete;

  // Replaces the lines by clones of the lines of source.
  void Assign(const CMarkupLines& source);
  void Clear() { clear(); }
  // Names the parser whose glyphs the lines' images refer to.
  void SetGlyphSource(const CCaptionParser* parser) {
    for (auto& line : *this) line->m_glyphSource = parser;
  }
};

// Deletes every line and empties the list.
void DeleteMarkupLines(CMarkupLines& lines);
// Appends a clone of every line of source to target.
void AppendMarkupLines(CMarkupLines& target, const CMarkupLines& source);

// The scale of images: the height of the selected font / 16, 1 without font.
float GetImageScale(HDC dc);
// The widest line (text extent plus images), 0 for an empty list.
int GetMaxLineWidth(HDC dc, const CMarkupLines& lines);
// The greatest text height of the lines (images do not count), 0 for none.
int GetMaxHeightLine(HDC dc, const CMarkupLines& lines);
// The extent of text in the selected font.
SIZE MeasureText(HDC dc, const WCHAR* text);

// Cut line into pieces about target wide, appended to out; both take the
// marks out of line. WrapLineToWidth breaks after blanks, tabs and
// ideographic spaces and falls back to SplitLineEvenly when one word alone
// reaches maxWidth; SplitLineEvenly cuts as soon as a piece reaches target.
void WrapLineToWidth(CMarkupLine& line, HDC dc, int target, int maxWidth, CMarkupLines& out);
void SplitLineEvenly(CMarkupLine& line, HDC dc, int target, CMarkupLines& out);
