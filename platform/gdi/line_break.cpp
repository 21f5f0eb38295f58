#include "gdi/line_break.h"

namespace pelko::gdi {
namespace {

bool IsWide(char16_t c) {
  return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Marks that never start a line (closing brackets, small kana, punctuation).
bool NoLineStart(char16_t c) {
  static const std::u16string_view marks =
      u"、。，．・：；？！ー」』）】〕〉》］｝'\"ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〜…‥,.:;?!)]}";
  return marks.find(c) != std::u16string_view::npos;
}

// Marks that never end a line (opening brackets).
bool NoLineEnd(char16_t c) {
  static const std::u16string_view marks = u"「『（【〔〈《［｛([{";
  return marks.find(c) != std::u16string_view::npos;
}

}  // namespace

bool CanBreakBefore(std::u16string_view text, size_t i) {
  if (i == 0 || i >= text.size()) return false;
  const char16_t before = text[i - 1], here = text[i];
  if (NoLineStart(here) || NoLineEnd(before)) return false;
  if (before == u' ' || before == u'\t') return here != u' ';
  return IsWide(before) || IsWide(here);
}

}  // namespace pelko::gdi
