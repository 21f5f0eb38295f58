// Any bytes as a caption data-unit loop: parse, then read the markup back
// into display lines and marks and resolve every glyph it names.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CaptionParser.h"
#include "MarkupLine.h"
#include "SplitMarkupLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCaptionParser parser;
  if (!parser.ParseDataUnits(data, static_cast<int>(size))) return 0;
  int waitMs = 0;
  const WCHAR* markup = parser.GetText(&waitMs);
  if (!markup) __builtin_trap();

  for (bool newlineBreaks : {false, true}) {
    std::vector<std::u16string> lines;
    SplitMarkupLines(markup, lines, newlineBreaks);
    for (const std::u16string& text : lines) {
      CMarkupLine line(CMarkupLine::FromMarkup{}, text.c_str());
      for (const auto& mark : line.m_marks) {
        if (mark->record && mark->record->kind == TagRecord::kImage) {
          const BITMAP* glyph = parser.FindGlyph(mark->record->src);
          // A resolved glyph's bits are whole: touch the last byte.
          if (glyph && glyph->bmWidthBytes * glyph->bmHeight > 0) {
            volatile BYTE last =
                static_cast<const BYTE*>(glyph->bmBits)[glyph->bmWidthBytes * glyph->bmHeight - 1];
            (void)last;
          }
        }
      }
    }
  }
  return 0;
}
