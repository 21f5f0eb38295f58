// One display line of caption markup: its plain text and the tag marks that
// say where colours, font faces and DRCS glyphs take effect.
#pragma once

#include <memory>
#include <string>

#include "TagMark.h"
#include "base/wintypes.h"
#include "gdi/gdi.h"
#include "gdi/unique_gdi_object.h"

class CCaptionParser;
class CTextStyle;
class CWord;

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

  // Paints the line into box, aligned by alignment (bit 0 centre, bit 1
  // right), and returns the rectangle it covered in out. mode 1 and 2
  // rasterize runs at 4 and 8 subsamples into target when target and style
  // are given; any other mode, or no target, draws with GDI: the text in the
  // font selected into dc, its outline in defaultFont. fontHeight scales the
  // glyphs (by fontHeight / 16) and sets the size of face fonts. Painting
  // writes the style's outline width, colours and face.
  void Paint(const BITMAP* target, CTextStyle* style, HDC dc, const RECT* box, RECT* out, int fontHeight,
             HFONT defaultFont, COLORREF textColour, COLORREF outlineColour, int outlineType, COLORREF shadowColour,
             DWORD glyphBackground, UINT alignment, int mode);
  // Applies a mark: a font record's colour and face, or, for no record or an
  // image, the default colour and font.
  void SelectTagFont(HDC dc, const TagRecord* record, COLORREF defaultColour, HFONT defaultFont, int fontHeight);
  // Draws the DRCS glyph that src names, outlined and stretched by scale,
  // with (x, y) its top-left corner; returns its drawn width (0 for a handle
  // that names no glyph of the glyph source, or a glyph over 32 x 16).
  int DrawGlyph(HDC dc, const WCHAR* src, int x, int y, COLORREF colour, DWORD background, float scale);
  // The three passes of a rasterized run at subsample position (x, y).
  static void PaintWordShadow(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                              int originY);
  static void PaintWordOutline(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                               int originY);
  static void PaintWordBody(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                            int originY);

  // Writes the plain text of markup into text (room for the markup's length
  // plus one) and appends the marks.
  void ParseTags(const WCHAR* markup, WCHAR* text);
  // The record of the "<font" tag at tag; follows its colour.
  std::unique_ptr<TagRecord> ParseFontTag(const WCHAR* tag);
  // The record of the "<img" tag at tag.
  std::unique_ptr<TagRecord> ParseImgTag(const WCHAR* tag);

  HFONT m_savedFont = nullptr;           // restored by painting at its end
  UniqueGdiObject<HFONT> m_faceFont;     // the face font painting selected last
  std::u16string m_text;                 // the plain text
  int m_renderScale = 0;                 // 0, 4 or 8, set by painting
  COLORREF m_currentColour = 0xFFFFFF;   // the last colour a font tag gave
  TagMarkList m_marks;
  // The parser whose glyphs the line's images name; without one, images
  // draw nothing, so markup from elsewhere cannot name glyphs.
  const CCaptionParser* m_glyphSource = nullptr;
};
