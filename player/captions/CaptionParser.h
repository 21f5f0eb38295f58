// ARIB caption statements (the data-unit loop of one caption data group) to
// the system's caption markup, with the statement's DRCS glyphs and TIME wait.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/wintypes.h"
#include "gdi/bitmaps.h"
#include "mfc/list.h"

// One DRCS glyph of the statement, held by value in the glyph store. The
// parser owns the glyph record and its bits until the next parse.
struct CDRCSItem {
  DWORD code = 0;                 // low byte of the DRCS character code
  const BITMAP* glyph = nullptr;  // 1 bit per pixel, rows top to bottom, MSB = leftmost
};

// A glyph record with the bits it points to.
struct DrcsGlyph {
  BITMAP bitmap{};
  std::vector<BYTE> bits;
};

class CCaptionParser {
 public:
  CCaptionParser();
  ~CCaptionParser();
  CCaptionParser(const CCaptionParser&) = delete;
  CCaptionParser& operator=(const CCaptionParser&) = delete;

  // Parses one statement and replaces text, wait and glyph store. FALSE only
  // when the markup cannot be allocated (the text is then null).
  BOOL ParseDataUnits(const BYTE* units, int length);

  // The markup of the last parse (null before the first and after a failed
  // one); stores the statement's wait in milliseconds when waitMs is given.
  const WCHAR* GetText(int* waitMs) const;

  // Whether the last parse met a statement body. One that holds only control
  // codes (a clear) gives empty text; data without one is no statement.
  bool HasStatementBody() const { return m_hasStatementBody; }

  // The glyph that an "<img src=...>" of this parser's markup names: src is
  // the eight hexadecimal digits of an index into the glyph store. Null for
  // anything else, so markup from elsewhere can never reach memory of its own
  // choosing. Valid until the next parse.
  const BITMAP* FindGlyph(const WCHAR* src) const;

  // The glyph store, in the order the DRCS units gave the glyphs.
  const CList<CDRCSItem, CDRCSItem&>& GetGlyphStore() const { return m_glyphStore; }

 private:
  // One statement body to 8-bit markup, appended to markup.
  void StatementToMarkup(const BYTE* body, size_t size, std::string& markup);
  // One DRCS unit body into the glyph store; reads nothing beyond size.
  void ParseDrcs(const BYTE* body, size_t size);
  void AddGlyph(DWORD code, std::unique_ptr<DrcsGlyph> glyph);
  void ClearGlyphStore();
  void AppendDrcsReference(BYTE code, std::string& markup) const;

  CList<CDRCSItem, CDRCSItem&> m_glyphStore{10};
  std::vector<std::unique_ptr<DrcsGlyph>> m_glyphs;  // what the store's items point at
  // The first glyph of each code and its index in the store, so that a
  // reference costs the same however many glyphs the statement brings.
  struct FirstGlyph {
    const BITMAP* glyph = nullptr;
    unsigned index = 0;
  };
  std::array<FirstGlyph, 256> m_firstGlyphOfCode{};
  std::u16string m_text;
  bool m_hasText = false;
  bool m_hasStatementBody = false;
  int m_waitMs = 0;
};
