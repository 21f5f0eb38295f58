// DRCS units (downloadable glyphs) into the parser's glyph store. Every count
// and size is checked against the unit: a glyph whose data would run past the
// unit ends the unit.
#include <memory>

#include "CaptionParser.h"

namespace {

// Reads a unit body front to back and never beyond its end.
class UnitReader {
 public:
  UnitReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

  bool ReadByte(BYTE& value) {
    if (m_pos >= m_size) return false;
    value = m_data[m_pos++];
    return true;
  }
  bool ReadWord(unsigned& value) {
    if (m_size - m_pos < 2) return false;
    value = (m_data[m_pos] << 8) | m_data[m_pos + 1];
    m_pos += 2;
    return true;
  }
  // The next count bytes, or null when fewer remain.
  const BYTE* Take(size_t count) {
    if (m_size - m_pos < count) return nullptr;
    const BYTE* start = m_data + m_pos;
    m_pos += count;
    return start;
  }

 private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

std::unique_ptr<DrcsGlyph> NewGlyph(BYTE width, BYTE height, const BYTE* pattern) {
  const int widthBytes = width / 8;
  const size_t bytes = static_cast<size_t>(widthBytes) * height;
  auto glyph = std::make_unique<DrcsGlyph>();
  glyph->bits.assign(pattern, pattern + bytes);
  if (glyph->bits.empty()) glyph->bits.push_back(0);  // bmBits is never null
  BITMAP& bitmap = glyph->bitmap;
  bitmap.bmType = 0;
  bitmap.bmWidth = widthBytes * 8;
  bitmap.bmHeight = height;
  bitmap.bmWidthBytes = widthBytes;
  bitmap.bmPlanes = 1;
  bitmap.bmBitsPixel = 1;
  bitmap.bmBits = glyph->bits.data();
  return glyph;
}

// Bytes of a font's pattern: one bit a pixel in mode 0, whatever the depth;
// in mode 1 as many bits as depth + 2 grey levels need.
size_t PatternLength(int mode, BYTE depth, BYTE width, BYTE height) {
  if (mode == 0) return static_cast<size_t>(width / 8) * height;
  size_t bitsPerPixel = 1;
  while ((size_t{1} << bitsPerPixel) < size_t{depth} + 2) ++bitsPerPixel;
  return (size_t{width} * height * bitsPerPixel + 7) / 8;
}

}  // namespace

void CCaptionParser::ParseDrcs(const BYTE* body, size_t size) {
  UnitReader reader(body, size);
  BYTE codeCount = 0;
  if (!reader.ReadByte(codeCount)) return;
  for (int code = 0; code < codeCount; ++code) {
    unsigned characterCode = 0;
    BYTE fontCount = 0;
    if (!reader.ReadWord(characterCode) || !reader.ReadByte(fontCount)) return;
    for (int font = 0; font < fontCount; ++font) {
      BYTE fontIdAndMode = 0;
      if (!reader.ReadByte(fontIdAndMode)) return;
      const int mode = fontIdAndMode & 0x0F;
      if (mode == 0 || mode == 1) {
        BYTE depth = 0, width = 0, height = 0;
        if (!reader.ReadByte(depth) || !reader.ReadByte(width) || !reader.ReadByte(height)) return;
        // The walk steps over the whole pattern; the glyph keeps its first
        // width / 8 x height bytes, read as one bit per pixel in both modes.
        const BYTE* pattern = reader.Take(PatternLength(mode, depth, width, height));
        if (!pattern) return;
        AddGlyph(characterCode & 0xFF, NewGlyph(width, height, pattern));
      } else {
        BYTE regionX = 0, regionY = 0;
        unsigned geometricLength = 0;
        if (!reader.ReadByte(regionX) || !reader.ReadByte(regionY) || !reader.ReadWord(geometricLength)) return;
        if (!reader.Take(geometricLength)) return;
      }
    }
  }
}
