/*
 * Decodes with two current code sets, gl for bytes 0x21 to 0x7E and gr for 0xA1 to 0xFE. Shift and
 * escape codes change this state and produce no text, while other bytes are looked up in the set
 * of their half. What maps to nothing is dropped, so damaged input shortens the name instead of
 * stopping the decoding.
 */
#include "AribName.h"

#include "jis0208.h"

namespace {

enum class CodeSet { Kanji, Alphanumeric, Hiragana, Katakana };

constexpr BYTE kLS0 = 0x0F, kLS1 = 0x0E, kSS2 = 0x19, kSS3 = 0x1D, kESC = 0x1B;

bool IsShiftOrEscape(BYTE b) { return b == kLS0 || b == kLS1 || b == kSS2 || b == kSS3 || b == kESC; }

// Length of the designation sequence that starts with ESC at `at`.
size_t DesignationLength(const BYTE* bytes, size_t length, size_t at) {
  // -1 stands for a byte past the end and matches none of the tests. The caller has checked that
  // the byte after ESC exists.
  auto byteAt = [&](size_t i) -> int { return at + i < length ? bytes[at + i] : -1; };
  BYTE f = bytes[at + 1];
  if (f == 0x24) return (byteAt(2) >= 0x28 && byteAt(2) <= 0x2B && byteAt(3) == 0x20) ? 5 : 4;
  if (f >= 0x28 && f <= 0x2B) return byteAt(2) == 0x20 ? 4 : 3;
  return 3;
}

}  // namespace

std::u16string AribStringToUnicode(const BYTE* bytes, size_t length) {
  std::u16string out;
  CodeSet gl = CodeSet::Kanji, gr = CodeSet::Hiragana;
  CodeSet savedGl = gl, savedGr = gr;
  bool singleShift = false;
  bool passingDesignation = false;
  size_t i = 0;
  while (i < length) {
    BYTE b = bytes[i];
    // Designated sets are not tracked, so the text after a designation is skipped up to the next
    // shift or escape.
    if (passingDesignation && !IsShiftOrEscape(b)) {
      ++i;
      continue;
    }
    passingDesignation = false;
    if (b == kLS0 || b == kLS1) {
      gl = b == kLS0 ? CodeSet::Kanji : CodeSet::Alphanumeric;
      ++i;
      continue;
    }
    if (b == kSS2 || b == kSS3) {
      // Saved only for the first of several single shifts, or the restore would bring back a
      // shifted set. After LS1, the bytes 19 22 41 give U+3042 and then A.
      if (!singleShift) {
        savedGl = gl;
        savedGr = gr;
      }
      singleShift = true;
      gl = b == kSS2 ? CodeSet::Hiragana : CodeSet::Katakana;
      ++i;
      continue;
    }
    if (b == kESC) {
      if (i + 1 >= length) break;
      BYTE f = bytes[i + 1];
      size_t take = 2;
      switch (f) {
        case 0x6E: gl = CodeSet::Hiragana; break;
        case 0x6F: gl = CodeSet::Katakana; break;
        case 0x7E: gr = CodeSet::Alphanumeric; break;
        case 0x7D: gr = CodeSet::Hiragana; break;
        case 0x7C: gr = CodeSet::Katakana; break;
        default:
          if (f >= 0x20 && f <= 0x2F) {
            take = DesignationLength(bytes, length, i);
            passingDesignation = true;
          }
      }
      i += take;
      continue;
    }
    // Spaces (0x20, 0xA0) and control codes are dropped and leave a pending single shift in force.
    if (b < 0x21 || (b >= 0x80 && b <= 0xA0) || b == 0x7F || b == 0xFF) {
      ++i;
      continue;
    }
    CodeSet set = b < 0x80 ? gl : gr;
    BYTE c = b & 0x7F;
    size_t used = 1;
    char16_t decoded = 0;
    switch (set) {
      case CodeSet::Kanji:
        if (b < 0x80 && i + 1 < length && bytes[i + 1] >= 0x21 && bytes[i + 1] <= 0x7E) {
          decoded = Jisx0208ToUnicode(c, bytes[i + 1]);
          // A pair without a mapping uses up only one byte, so decoding resumes at the second.
          if (decoded) used = 2;
        }
        break;
      case CodeSet::Alphanumeric: decoded = c; break;
      case CodeSet::Hiragana: decoded = char16_t(0x3020 + c); break;
      case CodeSet::Katakana: decoded = char16_t(0x3080 + c); break;
    }
    if (decoded) out.push_back(decoded);
    i += used;
    if (singleShift) {
      gl = savedGl;
      gr = savedGr;
      singleShift = false;
    }
  }
  return out;
}
