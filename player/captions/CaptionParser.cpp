/*
 * Splits a caption statement into data units and turns them into markup text and a glyph store.
 * Statement bodies gather in one 8-bit string that is converted after the last unit, while DRCS
 * units pass their glyphs to AddGlyph. FindGlyph later resolves an index from the markup against
 * that same store, so text and glyphs belong together until the next parse.
 */
#include "CaptionParser.h"

#include <new>

#include "AribMarkupToUnicode.h"
#include "MarkupText.h"

namespace {

// Data-unit parameters of the statement body and the two DRCS kinds.
constexpr BYTE kUnitStatementBody = 0x20;
constexpr BYTE kUnitDrcsOneByte = 0x30;
constexpr BYTE kUnitDrcsTwoByte = 0x31;
constexpr size_t kUnitHeaderSize = 5;

}  // namespace

CCaptionParser::CCaptionParser() = default;

CCaptionParser::~CCaptionParser() = default;

void CCaptionParser::ClearGlyphStore() {
  m_glyphStore.RemoveAll();
  m_glyphs.clear();
  m_firstGlyphOfCode.fill(FirstGlyph{});
}

void CCaptionParser::AddGlyph(DWORD code, std::unique_ptr<DrcsGlyph> glyph) {
  CDRCSItem item;
  item.code = code;
  // The item points into the heap record, whose address stays the same when the unique_ptr moves
  // or m_glyphs grows.
  item.glyph = &glyph->bitmap;
  m_glyphs.push_back(std::move(glyph));
  const unsigned index = static_cast<unsigned>(m_glyphStore.GetCount());
  m_glyphStore.AddTail(item);
  FirstGlyph& first = m_firstGlyphOfCode[code & 0xFF];
  // The first glyph given for a code stays the one referenced; later ones still enter the store
  // and take up an index.
  if (!first.glyph) first = {item.glyph, index};
}

BOOL CCaptionParser::ParseDataUnits(const BYTE* units, int length) {
  m_text.clear();
  m_hasText = false;
  m_hasStatementBody = false;
  ClearGlyphStore();
  m_waitMs = 0;
  // Bad input counts as an empty statement: the parse returns TRUE and the text is empty, not
  // null.
  if (!units || length < 0) length = 0;

  try {
    std::string markup;
    const size_t total = static_cast<size_t>(length);
    size_t pos = 0;
    while (total - pos >= kUnitHeaderSize) {
      const BYTE parameter = units[pos + 1];
      // The size is 24 bits, high byte first: 00 01 02 means 258 bytes.
      const size_t size = (size_t{units[pos + 2]} << 16) | (size_t{units[pos + 3]} << 8) | units[pos + 4];
      // pos never passes total, so these unsigned subtractions cannot wrap, as adding size to pos
      // might.
      if (size > total - pos - kUnitHeaderSize) break;  // a unit cut short ends the walk
      const BYTE* body = units + pos + kUnitHeaderSize;
      if (parameter == kUnitStatementBody) {
        StatementToMarkup(body, size, markup);
        m_hasStatementBody = true;
      } else if (parameter == kUnitDrcsOneByte || parameter == kUnitDrcsTwoByte) {
        ParseDrcs(body, size);
      }
      pos += kUnitHeaderSize + size;
    }
    m_text = AribMarkupToUnicode(reinterpret_cast<const BYTE*>(markup.data()), markup.size());
    m_hasText = true;
    return TRUE;
  } catch (const std::bad_alloc&) {
    // Glyphs added before the failure stay in the store.
    m_text.clear();
    m_hasText = false;
    return FALSE;
  }
}

const WCHAR* CCaptionParser::GetText(int* waitMs) const {
  if (waitMs) *waitMs = m_waitMs;
  return m_hasText ? m_text.c_str() : nullptr;
}

const BITMAP* CCaptionParser::FindGlyph(const WCHAR* src) const {
  if (!src) return nullptr;
  size_t index = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = HexDigitValue(src[i]);
    if (digit < 0) return nullptr;
    index = index * 16 + static_cast<size_t>(digit);
  }
  // Exactly eight digits are accepted, and the index must lie within the store: "0000000A" needs
  // at least 11 glyphs.
  if (src[8] != 0 || index >= static_cast<size_t>(m_glyphStore.GetCount())) return nullptr;
  return m_glyphStore.GetAt(m_glyphStore.FindIndex(static_cast<INT_PTR>(index))).glyph;
}
