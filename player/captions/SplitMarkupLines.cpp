/*
 * Walks the markup once from left to right and collects the current display line in a LineBuffer,
 * which appends it to the caller's vector when it ends. Tests run from specific to general: the
 * break, font and img tags must be recognised before the plain '<' branch, which drops a tag.
 */
#include "SplitMarkupLines.h"

#include "MarkupText.h"

namespace {

bool IsLineEnd(WCHAR c) { return c == u'\r' || c == u'\n'; }

// The line being collected, bounded as a display line is.
class LineBuffer {
 public:
  explicit LineBuffer(std::vector<std::u16string>& lines) : m_lines(lines) {}

  void Put(WCHAR c) {
    if (m_line.size() < kMaxDisplayLineLength) m_line.push_back(c);
  }
  void PutTag(const WCHAR* tag, size_t length) {
    // A tag goes in whole or not at all: with 1020 characters held, a tag of 10 is dropped, yet
    // Put still takes 3 more.
    if (m_line.size() + length <= kMaxDisplayLineLength) m_line.append(tag, length);
  }
  bool Empty() const { return m_line.empty(); }
  bool IsSingleBlank() const { return m_line == u" "; }
  void EndLine() {
    m_lines.push_back(m_line);
    m_line.clear();
  }

 private:
  std::vector<std::u16string>& m_lines;
  std::u16string m_line;
};

}  // namespace

void SplitMarkupLines(const WCHAR* markup, std::vector<std::u16string>& lines, bool newlineBreaks) {
  if (!markup) return;
  LineBuffer line(lines);
  int i = 0;
  while (markup[i] != 0) {
    const WCHAR* here = markup + i;
    if (StartsWithNoCase(here, "<br>") || StartsWithNoCase(here, "</br>")) {
      if (!line.Empty()) line.EndLine();
      i = FindTagEnd(markup, i) + 1;
      while (markup[i] == u' ' || IsLineEnd(markup[i])) ++i;
    } else if (StartsWithNoCase(here, "<font") || StartsWithNoCase(here, "</font>") ||
               StartsWithNoCase(here, "<img")) {
      int end = FindTagEnd(markup, i);
      if (markup[end] == u'>') ++end;
      line.PutTag(here, static_cast<size_t>(end - i));
      i = end;
    } else if (*here == u'<') {
      i = FindTagEnd(markup, i);
      if (markup[i] == u'>') ++i;
    } else if (StartsWithNoCase(here, "&nbsp")) {
      line.Put(u' ');
      i += 5;
      if (markup[i] == u';') ++i;
    } else if (IsLineEnd(*here)) {
      // A run such as CR LF blank CR LF counts as one newline.
      ++i;
      while (IsLineEnd(markup[i]) || markup[i] == u' ' || markup[i] == u'\t') ++i;
      if (newlineBreaks && !line.Empty()) {
        line.EndLine();
      } else {
        line.Put(u' ');
      }
    } else {
      line.Put(*here);
      ++i;
    }
  }
  // A lone blank left by trailing newlines makes no line.
  if (!line.Empty() && !line.IsSingleBlank()) line.EndLine();
}
