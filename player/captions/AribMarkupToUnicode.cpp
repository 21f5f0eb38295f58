/*
 * Walks the 8-bit markup once, choosing by lead byte between plain characters, kanji pairs and
 * additional symbols. Two flags carry the font state from byte to byte, so that a run of symbols
 * shares one font tag.
 */
#include "AribMarkupToUnicode.h"

#include "jis0208.h"

namespace {

bool IsKanjiLead(BYTE c) { return c >= 0xA1 && c <= 0xF4; }
bool IsAdditionalKanjiLead(BYTE c) { return c >= 0xF5 && c <= 0xF9; }
bool IsAdditionalSymbolLead(BYTE c) { return c >= 0xFA && c <= 0xFE; }
bool IsPartnerByte(BYTE c) { return c >= 0xA1 && c <= 0xFE; }

}  // namespace

std::u16string AribMarkupToUnicode(const BYTE* markup, size_t n) {
  std::u16string out;
  out.reserve(n + 64);
  bool symbolFontOpen = false;
  bool faceTagWritten = false;

  size_t i = 0;
  while (i < n) {
    const BYTE c = markup[i];
    const bool hasNext = i + 1 < n;
    const BYTE next = hasNext ? markup[i + 1] : 0;

    // The face must change back before any other byte is handled, or following text and tags would
    // fall inside the symbol font.
    if (symbolFontOpen && !IsAdditionalSymbolLead(c)) {
      out += u"</font><font face=\"";
      out += kCaptionFace;
      out += u"\">";
      faceTagWritten = true;
      symbolFontOpen = false;
    }

    if (c < 0x80) {
      out.push_back(AsciiToUnicode(c));
      i += 1;
    } else if (IsKanjiLead(c)) {
      // A pair goes whole whether or not it maps. A lead byte without its
      // partner (damaged reception) goes alone, so that a tag written
      // behind it keeps its "<".
      if (hasNext && IsPartnerByte(next)) {
        // Dropping the high bits gives the JIS row and cell bytes: 0xB0 0xA1 is looked up as 0x30
        // 0x21.
        const WCHAR u = Jisx0208ToUnicode(c - 0x80, next - 0x80);
        if (u != 0) out.push_back(u);
        i += 2;
      } else {
        i += 1;
      }
    } else if (IsAdditionalKanjiLead(c)) {
      // Additional kanji are skipped without output.
      i += hasNext && IsPartnerByte(next) ? 2 : 1;
    } else if (IsAdditionalSymbolLead(c)) {
      if (hasNext && next >= 0xA0 && next <= 0xFE) {
        if (!symbolFontOpen) {
          // Closes the caption face left open after an earlier symbol run, so the font tags
          // written here do not pile up.
          if (faceTagWritten) out += u"</font>";
          out += u"<font face=\"";
          out += kAdditionalSymbolFace;
          out += u"\">";
        }
        symbolFontOpen = true;
        faceTagWritten = true;
        // Adding 0x60 modulo 256 moves each byte into the symbol range: 0xFA 0xA1 becomes U+5A01.
        out.push_back(static_cast<WCHAR>((((c + 0x60) & 0xFF) << 8) | ((next + 0x60) & 0xFF)));
        i += 2;
      } else {
        i += 1;
      }
    } else {
      // 0x80 to 0xA0 and 0xFF.
      out.push_back(static_cast<WCHAR>(c));
      i += 1;
    }
  }
  return out;
}
