#include "MarkupLines.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "SplitMarkupLines.h"

namespace {

bool IsImage(const TagMark& mark) { return mark.record && mark.record->kind == TagRecord::kImage; }

// The marks of line from index next on whose positions are below end, moved
// into piece and rebased to start (a mark at a dropped break lands at 0).
void MoveMarks(CMarkupLine& line, size_t& next, int start, int end, CMarkupLine& piece) {
  for (; next < line.m_marks.size() && line.m_marks[next]->position < end; ++next) {
    std::unique_ptr<TagMark> mark = std::move(line.m_marks[next]);
    mark->position = std::max(0, mark->position - start);
    piece.AddMark(std::move(mark));
  }
}

// A piece holding the text of line in [start, end).
std::unique_ptr<CMarkupLine> Piece(const CMarkupLine& line, int start, int end) {
  return std::make_unique<CMarkupLine>(line.m_text.substr(start, end - start).c_str());
}

// The rest of the text from start becomes the last piece when it is not
// empty; every remaining mark goes to the last piece, so that a colour end or
// an image behind the last character is never lost.
void FinishPieces(CMarkupLine& line, size_t& nextMark, int start, int lastStart,
                  std::vector<std::unique_ptr<CMarkupLine>>& pieces) {
  const int length = static_cast<int>(line.m_text.size());
  if (start < length || pieces.empty()) {
    pieces.push_back(Piece(line, start, length));
    lastStart = start;
  }
  MoveMarks(line, nextMark, lastStart, length + 1, *pieces.back());
  line.m_marks.clear();
}

bool IsBreakCharacter(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

}  // namespace

CMarkupLines::CMarkupLines(HDC dc, int maxWidth, bool wrap, const WCHAR* markup, bool newlineBreaks) {
  if (maxWidth <= 0) maxWidth = 1;
  std::vector<std::u16string> displayLines;
  SplitMarkupLines(markup, displayLines, newlineBreaks);
  for (const std::u16string& markupLine : displayLines) {
    auto line = std::make_unique<CMarkupLine>(CMarkupLine::FromMarkup{}, markupLine.c_str());
    const int width = line->GetWidth(dc);
    if (width < maxWidth) {
      push_back(std::move(line));
      continue;
    }
    const int pieces = width / maxWidth + (width % maxWidth != 0 ? 1 : 0);
    const int target = width / pieces;
    if (wrap) {
      WrapLineToWidth(*line, dc, target, maxWidth, *this);
    } else {
      SplitLineEvenly(*line, dc, target, *this);
    }
  }
}

void CMarkupLines::Assign(const CMarkupLines& source) {
  clear();
  AppendMarkupLines(*this, source);
}

void DeleteMarkupLines(CMarkupLines& lines) { lines.clear(); }

void AppendMarkupLines(CMarkupLines& target, const CMarkupLines& source) {
  for (const auto& line : source) target.push_back(line->Clone());
}

float GetImageScale(HDC dc) {
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  LOGFONTW log{};
  if (!font || GetObjectW(font, sizeof(log), &log) != static_cast<int>(sizeof(log))) return 1.0f;
  // A negative height (the em size) scales as its magnitude.
  return static_cast<float>(std::abs(log.lfHeight)) * 0.0625f;
}

SIZE MeasureText(HDC dc, const WCHAR* text) {
  SIZE size{0, 0};
  const std::u16string_view view(text ? text : u"");
  GetTextExtentPoint32W(dc, view.data(), static_cast<int>(view.size()), &size);
  return size;
}

int GetMaxLineWidth(HDC dc, const CMarkupLines& lines) {
  const float scale = GetImageScale(dc);
  int widest = 0;
  for (const auto& line : lines) {
    int width = 0;
    for (const auto& mark : line->m_marks) {
      if (IsImage(*mark)) width = static_cast<int>(mark->record->width * scale + width);
    }
    widest = std::max(widest, width + static_cast<int>(MeasureText(dc, line->m_text.c_str()).cx));
  }
  return widest;
}

int GetMaxHeightLine(HDC dc, const CMarkupLines& lines) {
  int highest = 0;
  for (const auto& line : lines) highest = std::max(highest, static_cast<int>(MeasureText(dc, line->m_text.c_str()).cy));
  return highest;
}

void WrapLineToWidth(CMarkupLine& line, HDC dc, int target, int maxWidth, CMarkupLines& out) {
  const std::u16string& text = line.m_text;
  const int length = static_cast<int>(text.size());
  const auto& marks = line.m_marks;
  // The pending image: the first image mark; a later one takes over once reached.
  auto nextImage = [&marks](int after) -> const TagMark* {
    for (const auto& mark : marks)
      if (IsImage(*mark) && mark->position > after) return mark.get();
    return nullptr;
  };
  const TagMark* image = nextImage(-1);
  bool imagesCount = true;

  // The pieces as text ranges; the marks move only once the walk has ended,
  // since a word too wide hands the whole line to SplitLineEvenly.
  struct Cut {
    int start, end, marksBefore;
  };
  std::vector<Cut> cuts;
  std::u16string buffer;
  int start = 0;
  size_t breakLength = 0;  // buffer length right after its last break character, 0 = none
  int breakIndex = -1;
  for (int k = 0; k <= length; ++k) {
    const bool atEnd = k == length;
    if (!atEnd && !IsBreakCharacter(text[k])) {
      buffer += text[k];
      continue;
    }
    int width = MeasureText(dc, buffer.c_str()).cx;
    if (imagesCount && image && image->position <= k) {
      width += image->record->width;
      if (const TagMark* later = nextImage(image->position)) image = later;
    }
    if (width < target) {
      if (!atEnd) buffer += text[k];
      breakIndex = k;
      breakLength = buffer.size();
      continue;
    }
    if (breakLength == 0 && width >= maxWidth) {
      SplitLineEvenly(line, dc, target, out);
      return;
    }
    if (breakLength != 0 && width >= maxWidth) {
      // Cut after the last break character and read the words behind it again.
      const int end = start + static_cast<int>(breakLength);
      cuts.push_back({start, end, end});
      start = end;
      k = breakIndex;
    } else {
      // The piece ends before k; the break character there is dropped and a
      // mark on it goes to the next piece.
      cuts.push_back({start, k, k});
      start = k + 1;
    }
    imagesCount = false;
    buffer.clear();
    breakLength = 0;
    breakIndex = -1;
  }
  std::vector<std::unique_ptr<CMarkupLine>> pieces;
  size_t nextMark = 0;
  int lastStart = 0;
  for (const Cut& cut : cuts) {
    pieces.push_back(Piece(line, cut.start, cut.end));
    MoveMarks(line, nextMark, cut.start, cut.marksBefore, *pieces.back());
    lastStart = cut.start;
  }
  FinishPieces(line, nextMark, start, lastStart, pieces);
  for (auto& piece : pieces) out.push_back(std::move(piece));
}

void SplitLineEvenly(CMarkupLine& line, HDC dc, int target, CMarkupLines& out) {
  const std::u16string& text = line.m_text;
  const int length = static_cast<int>(text.size());
  std::vector<std::unique_ptr<CMarkupLine>> pieces;
  size_t nextMark = 0;
  int start = 0, lastStart = 0;
  for (int k = 0; k < length; ++k) {
    if (MeasureText(dc, text.substr(start, k + 1 - start).c_str()).cx < target) continue;
    pieces.push_back(Piece(line, start, k + 1));
    MoveMarks(line, nextMark, start, k + 1, *pieces.back());
    lastStart = start;
    start = k + 1;
  }
  FinishPieces(line, nextMark, start, lastStart, pieces);
  for (auto& piece : pieces) out.push_back(std::move(piece));
}
