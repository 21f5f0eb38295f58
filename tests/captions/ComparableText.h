// This system's caption text in the terms of libaribb24's C-profile decoder.
//
// Differences by design, applied to this system's text before comparing:
// - 0x20 is written as a blank; libaribb24 gives U+3000.
// - JIS 0x2141, 0x2140, 0x215D follow iconv (with the wave dash shown as
//   FULLWIDTH TILDE): U+FF5E, U+FF3C, U+2212 where libaribb24 gives U+301C,
//   U+005C, U+FF0D.
// - A DRCS character becomes an image tag followed by one blank; libaribb24,
//   which is given the statement body only, shows the geta mark U+3013.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupLine.h"

inline constexpr WCHAR kGeta = 0x3013;

struct ExpectedMark {
  int position;
  bool hasRecord;
  COLORREF colour;
  bool operator==(const ExpectedMark&) const = default;
};

// This system's line text in libaribb24's terms (the differences listed above).
inline std::u16string Comparable(const CMarkupLine& line) {
  std::u16string text(line.m_text);
  for (const auto& mark : line.m_marks) {
    if (mark->record && mark->record->kind == TagRecord::kImage) {
      EXPECT_EQ(text.at(mark->position), u' ') << "the blank after an image";
      text[mark->position] = kGeta;
    }
  }
  for (WCHAR& c : text) {
    if (c == u' ') c = 0x3000;
    else if (c == 0xFF5E) c = 0x301C;
    else if (c == 0xFF3C) c = 0x005C;
    else if (c == 0x2212) c = 0xFF0D;
  }
  return text;
}

// The colour marks of a line: image marks and the empty mark before each left out.
inline std::vector<ExpectedMark> ColourMarks(const CMarkupLine& line) {
  std::vector<ExpectedMark> marks;
  for (size_t i = 0; i < line.m_marks.size(); ++i) {
    const TagMark* mark = line.m_marks[i].get();
    const bool imageFollows = i + 1 < line.m_marks.size() && line.m_marks[i + 1]->record &&
                              line.m_marks[i + 1]->record->kind == TagRecord::kImage;
    if (!mark->record && imageFollows) continue;
    if (mark->record && mark->record->kind == TagRecord::kImage) continue;
    marks.push_back({mark->position, mark->record != nullptr, mark->record ? mark->record->colour : 0});
  }
  return marks;
}

