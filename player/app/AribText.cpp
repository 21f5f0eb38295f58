/*
 * Turns ARIB coded bytes into UTF-16 in one pass. Decode looks at the byte at m_at and hands it to
 * Escape for a designation or shift, or to Character, which picks a code set and calls Put to
 * append one unit. The four slots in m_g hold the designated sets, and m_gl and m_gr say which
 * slot low and high bytes use. Steps that succeed move m_at forward; a false result ends the loop
 * and leaves the text gathered so far. A decoder object serves one text, since Decode does not
 * reset this state.
 */
#include "AribText.h"

#include "jis0208.h"

namespace {

// Code sets by their designation's final byte.
enum CodeSet : BYTE {
  kKanji = 0x42,
  kAlphanumeric = 0x4A,
  kHiragana = 0x30,
  kKatakana = 0x31,
  kProportionalHiragana = 0x37,
  kProportionalKatakana = 0x38,
  kJisX0201Katakana = 0x49,
  kJisKanjiPlane1 = 0x39,
  kJisKanjiPlane2 = 0x3A,
  kAdditionalSymbols = 0x3B,
  // Starting value of m_runSet, before any character has been put.
  kNoSet = 0,
};

// Where this byte stands in place of a final byte, one more byte follows it, so the sequence is
// one byte longer.
constexpr BYTE kDrcsFinal = 0x20;
constexpr WCHAR kGeta = 0x3013;  // stands for a character this decoder does not define
constexpr const WCHAR* kSymbolFace = u"DARVOLT ISDB-T";
constexpr const WCHAR* kTextFace = u"MS PGothic";
constexpr int kMarkFontSize = 15;

// The kana sets share their last eight codes.
constexpr WCHAR kKanaTail[] = {0, 0, 0x3002, 0x300C, 0x300D, 0x3001, 0x30FB};  // 0x78..0x7E after the iteration marks

// JIS X 0201 katakana 0x21-0x5F as full-width characters.
constexpr WCHAR kJisX0201[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
static_assert(std::size(kJisX0201) == 0x5F - 0x21 + 1);

// The code must lie in 0x21 to 0x7E. Up to 0x76 the kana follow Unicode order, so an offset is
// enough: 0x22 with base 0x3020 gives 0x3042. 0x77 and 0x78 take the set's own iteration marks,
// and from 0x7A the table index starts at 2, so its leading zeros are not reached.
WCHAR Kana(BYTE code, WCHAR base, WCHAR iteration) {
  if (code <= 0x76) return (WCHAR)(base + code);
  if (code <= 0x78) return (WCHAR)(iteration + code - 0x77);
  if (code == 0x79) return 0x30FC;
  return kKanaTail[code - 0x78];
}

class AribTextDecoder {
 public:
  AribTextDecoder(TagMarkList& marks, const BYTE* bytes, int length, COLORREF normal, COLORREF symbol)
      : m_marks(marks), m_bytes(bytes), m_end(length), m_normal(normal), m_symbol(symbol) {}

  CString Decode() {
    while (m_at < m_end) {
      const BYTE byte = m_bytes[m_at];
      if (byte == 0x0F || byte == 0x0E) {
        m_gl = byte == 0x0F ? 0 : 1;
        m_skip = false;
        ++m_at;
      } else if (byte == 0x1B) {
        if (!Escape()) break;
      } else if (byte == 0x19 || byte == 0x1D) {
        // Unlike the locking shifts above, this holds for one character; Character uses it and
        // clears it.
        m_singleShift = byte == 0x19 ? 2 : 3;
        ++m_at;
      } else if (byte == 0x95) {
        ++m_at;  // a macro control: no character of its own
      } else if (!m_skip && ((byte > 0x20 && byte < 0x7F) || (byte > 0xA0 && byte < 0xFF))) {
        if (!Character()) break;
      } else {
        ++m_at;  // controls, spaces, and characters of a set not shown
      }
    }
    return m_text;
  }

 private:
  bool Remaining(int count) const { return m_end - m_at >= count; }

  void Designate(int g, BYTE final) {
    m_g[g] = final;
    m_skip = false;
  }

  // An escape sequence; false when it is cut off by the end of the bytes.
  bool Escape() {
    if (!Remaining(2)) return false;
    const BYTE second = m_bytes[m_at + 1];
    switch (second) {
      case 0x6E: m_gl = 2; break;
      case 0x6F: m_gl = 3; break;
      case 0x7C: m_gr = 3; break;
      case 0x7D: m_gr = 2; break;
      case 0x7E: m_gr = 1; break;
      default: return EscapeDesignation(second);
    }
    m_skip = false;
    m_at += 2;
    return true;
  }

  bool EscapeDesignation(BYTE second) {
    // Sequences with 0x24 designate two-byte sets. 1B 24 29 39 puts 0x39 in slot 1 and takes four
    // bytes; 1B 24 42 has no slot byte, so it goes to slot 0 and takes three.
    if (second == 0x24) {
      if (!Remaining(3)) return false;
      const BYTE third = m_bytes[m_at + 2];
      if (third >= 0x28 && third <= 0x2B) {
        if (!Remaining(4)) return false;
        if (m_bytes[m_at + 3] == kDrcsFinal) {
          if (!Remaining(5)) return false;
          // Characters of such a set are passed over byte by byte until, for example, a locking
          // shift or Designate lowers the flag.
          m_skip = true;
          m_at += 5;
        } else {
          Designate(third - 0x28, m_bytes[m_at + 3]);
          m_at += 4;
        }
      } else {
        Designate(0, third);
        m_at += 3;
      }
      return true;
    }
    if (second >= 0x28 && second <= 0x2B) {
      if (!Remaining(3)) return false;
      if (m_bytes[m_at + 2] == kDrcsFinal) {
        if (!Remaining(4)) return false;
        m_skip = true;
        m_at += 4;
      } else {
        Designate(second - 0x28, m_bytes[m_at + 2]);
        m_at += 3;
      }
      return true;
    }
    if (second >= 0x20 && second <= 0x2F) {
      if (!Remaining(3)) return false;
      m_skip = true;
      m_at += 3;
      return true;
    }
    m_skip = false;
    m_at += 2;
    return true;
  }

  // One character at the read position; false at an error.
  bool Character() {
    const BYTE first = m_bytes[m_at];
    // A single-shifted byte counts as left even with its high bit set. Kanji reached through m_gr
    // without a shift fails the test below and ends decoding.
    const bool left = first < 0x80 || m_singleShift != 0;
    const BYTE set = m_singleShift != 0 ? m_g[m_singleShift] : m_g[first < 0x80 ? m_gl : m_gr];
    m_singleShift = 0;
    const BYTE code = first & 0x7F;
    switch (set) {
      case kKanji:
      case kJisKanjiPlane1: {
        if (!left || !Remaining(2) || m_bytes[m_at + 1] >= 0x80) return false;
        const BYTE cell = m_bytes[m_at + 1];
        // iconv's EUC-JP reading of the wave dash, not the caption font's full-width tilde.
        const WCHAR unit = code == 0x21 && cell == 0x41 ? 0x301C : Jisx0208ToUnicode(code, cell);
        if (unit == 0 || cell < 0x21 || cell > 0x7E) return false;
        return Put(set, unit, 2);
      }
      case kAlphanumeric: return Put(set, code, 1);
      case kHiragana:
      case kProportionalHiragana: return Put(set, Kana(code, 0x3020, 0x309D), 1);
      case kKatakana:
      case kProportionalKatakana: return Put(set, Kana(code, 0x3080, 0x30FD), 1);
      // The table ends at 0x5F, so higher codes must not index it.
      case kJisX0201Katakana: return Put(set, code <= 0x5F ? kJisX0201[code - 0x21] : kGeta, 1);
      case kJisKanjiPlane2: return Put(set, kGeta, 1);
      case kAdditionalSymbols: {
        if (!Remaining(2)) return false;
        const BYTE second = m_bytes[m_at + 1] & 0x7F;
        if (second < 0x21 || second > 0x7E) return false;
        // Packs row and cell, each less 0x20, into one unit: bytes 0x7A 0x50 give 0x5A30.
        return Put(set, (WCHAR)(((code - 0x20) << 8) | (second - 0x20)), 2);
      }
      default: return false;  // mosaic, proportional alphanumeric and unknown sets are not shown
    }
  }

  bool Put(BYTE set, WCHAR unit, int bytes) {
    const bool symbol = set == kAdditionalSymbols;
    // A mark is needed only where the text enters or leaves the symbol set. One letter, one symbol
    // and one letter give marks at 1 and 2; text that starts with ordinary characters gets none at
    // 0.
    if (symbol != (m_runSet == kAdditionalSymbols) && (symbol || m_runSet != kNoSet)) {
      auto record = std::make_unique<TagRecord>();
      record->kind = TagRecord::kFont;
      record->size = kMarkFontSize;
      record->colour = symbol ? m_symbol : m_normal;
      wcsncpy(record->face, symbol ? kSymbolFace : kTextFace, std::size(record->face) - 1);
      m_marks.push_back(std::make_unique<TagMark>(m_text.GetLength(), std::move(record)));
    }
    m_runSet = set;
    m_text.AppendChar(unit);
    m_at += bytes;
    return true;
  }

  TagMarkList& m_marks;
  const BYTE* m_bytes;
  int m_end;
  COLORREF m_normal;
  COLORREF m_symbol;
  int m_at = 0;
  // Before any escape, low bytes are kanji through slot 0 and high bytes hiragana through slot 2,
  // so 0xA2 alone decodes to 0x3042.
  BYTE m_g[4] = {kKanji, kAlphanumeric, kHiragana, kKatakana};
  int m_gl = 0;
  int m_gr = 2;
  int m_singleShift = 0;
  bool m_skip = false;
  BYTE m_runSet = kNoSet;
  CString m_text;
};

}  // namespace

CString DecodeAribText(TagMarkList& marks, const BYTE* bytes, int length, COLORREF normalColour, COLORREF symbolColour) {
  // Empty input leaves the mark list untouched. Mark positions count from the start of the
  // returned text, whatever the list already holds.
  if (bytes == nullptr || length <= 0) return CString();
  return AribTextDecoder(marks, bytes, length, normalColour, symbolColour).Decode();
}
