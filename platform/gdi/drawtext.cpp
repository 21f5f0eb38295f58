// DrawText: lines split at line breaks and, with DT_WORDBREAK, wrapped at the
// rectangle's width; prefixes, tabs, ellipses and alignment.
#include <algorithm>
#include <string>

#include "base/errors.h"
#include "gdi/dc.h"
#include "gdi/dc_object.h"
#include "gdi/font_object.h"
#include "gdi/line_break.h"
#include "gdi/sized_face.h"
#include "gdi/text.h"
#include "gdi/text_layout.h"

using namespace pelko::gdi;

namespace {

struct Line {
  std::u16string text;
  int prefixAt = -1;  // index of the character a '&' underlines
};

// Removes '&' prefixes ("&&" is a literal '&'); remembers the marked character.
Line StripPrefix(std::u16string_view text, bool keep) {
  Line line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!keep && text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') line.prefixAt = static_cast<int>(line.text.size());
    }
    line.text.push_back(text[i]);
  }
  return line;
}

std::u16string ExpandTabs(const std::u16string& text, DeviceContext& dc, int tabWidth) {
  std::u16string out;
  for (char16_t c : text) {
    if (c != u'\t') {
      out.push_back(c);
      continue;
    }
    // Spaces up to the next stop, measured in the current font.
    const int width = TextWidth(dc, out);
    const int stop = (width / tabWidth + 1) * tabWidth;
    const int space = std::max(1, TextWidth(dc, u" "));
    do out.push_back(u' ');
    while (TextWidth(dc, out) + space <= stop);
  }
  return out;
}

// Splits one paragraph into lines no wider than width where it may break;
// `breakWords` (DT_EDITCONTROL) breaks a word longer than the line where the
// line ends, as a multiline edit control does.
std::vector<std::u16string> Wrap(DeviceContext& dc, const std::u16string& text, int width, bool breakWords) {
  std::vector<std::u16string> lines;
  const std::vector<int> advances = Advances(dc, text);
  size_t start = 0;
  while (start < text.size()) {
    int used = 0;
    size_t end = start, lastBreak = std::u16string::npos;
    while (end < text.size() && (used + advances[end] <= width || end == start)) {
      used += advances[end];
      ++end;
      if (end < text.size() && CanBreakBefore(text, end)) lastBreak = end;
    }
    if (end < text.size() && lastBreak != std::u16string::npos && lastBreak > start) end = lastBreak;
    // Otherwise a word longer than the line stays whole, as GDI does.
    if (end < text.size() && lastBreak == std::u16string::npos && !breakWords) {
      while (end < text.size() && !CanBreakBefore(text, end)) ++end;
    }
    std::u16string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == u' ') line.pop_back();
    lines.push_back(line);
    start = end;
    while (start < text.size() && text[start] == u' ') ++start;  // blanks at a break vanish
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// Shortens a line to fit width with "..." at its end (or after its last
// whole word).
std::u16string Ellipsize(DeviceContext& dc, std::u16string text, int width, bool byWord) {
  if (TextWidth(dc, text) <= width) return text;
  const int dots = TextWidth(dc, u"...");
  while (!text.empty() && TextWidth(dc, text) + dots > width) text.pop_back();
  if (byWord) {
    const size_t blank = text.find_last_of(u' ');
    if (blank != std::u16string::npos) text.erase(blank);
  }
  return text + u"...";
}

}  // namespace

namespace {

// DrawText with tab stops every tabChars average character widths.
int LayOutText(HDC handle, LPCWSTR text, int count, LPRECT rect, UINT format, int tabChars) {
  std::lock_guard<std::recursive_mutex> hold(GdiLock());
  std::shared_ptr<DeviceContext> dc = FindDC(handle);
  if (!dc) return 0;
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (count < 0) count = static_cast<int>(std::char_traits<char16_t>::length(text));
  const std::u16string_view all(text, count);
  const TEXTMETRICW& m = FaceOf(*dc->state.font)->Metrics();
  const int lineHeight = m.tmHeight + ((format & DT_EXTERNALLEADING) ? m.tmExternalLeading : 0);
  const int width = rect->right - rect->left;
  const int tabWidth = std::max(1, tabChars * m.tmAveCharWidth);

  // Paragraphs at line breaks (a single line shows them as nothing).
  std::vector<std::u16string_view> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(all);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == u'\r' || all[i] == u'\n') {
        paragraphs.push_back(all.substr(start, i - start));
        if (i + 1 < all.size() && all[i] == u'\r' && all[i + 1] == u'\n') ++i;
        start = i + 1;
      }
    }
    if (!all.empty() && (all.back() == u'\n' || all.back() == u'\r')) paragraphs.pop_back();
  }
  std::vector<Line> lines;
  for (std::u16string_view paragraph : paragraphs) {
    Line line = StripPrefix(paragraph, (format & DT_NOPREFIX) != 0);
    if (format & DT_SINGLELINE) {
      line.text.erase(std::remove_if(line.text.begin(), line.text.end(),
                                     [](char16_t c) { return c == u'\r' || c == u'\n'; }),
                      line.text.end());
    }
    if (format & DT_EXPANDTABS) line.text = ExpandTabs(line.text, *dc, tabWidth);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      bool first = true;
      for (std::u16string& wrapped : Wrap(*dc, line.text, width, (format & DT_EDITCONTROL) != 0)) {
        lines.push_back(Line{std::move(wrapped), first ? line.prefixAt : -1});
        first = false;
      }
    } else {
      lines.push_back(std::move(line));
    }
  }
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& line : lines) line.text = Ellipsize(*dc, line.text, width, (format & DT_WORD_ELLIPSIS) != 0);

  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, TextWidth(*dc, line.text));
  const int height = static_cast<int>(lines.size()) * lineHeight;

  if (format & DT_CALCRECT) {
    // The rectangle the text needs: as wide as its widest line.
    if (!lines.empty() && !(lines.size() == 1 && lines[0].text.empty())) rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }

  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  std::unique_ptr<RegionData> limit;
  if (!(format & DT_NOCLIP))
    limit = std::make_unique<RegionData>(dc->SurfaceX(rect->left), dc->SurfaceY(rect->top), dc->SurfaceX(rect->right),
                                         dc->SurfaceY(rect->bottom));
  int y = top;
  for (const Line& line : lines) {
    const int lineWidth = TextWidth(*dc, line.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - lineWidth) / 2;
    else if (format & DT_RIGHT) x = rect->right - lineWidth;
    if (dc->state.bkMode == OPAQUE && dc->Surface()) {
      RegionData cell(dc->SurfaceX(x), dc->SurfaceY(y), dc->SurfaceX(x + lineWidth), dc->SurfaceY(y + lineHeight));
      if (limit) cell.Intersect(*limit);
      cell.Intersect(dc->EffectiveClip());
      const uint32_t value = ColorToPixel(dc->state.bkColor);
      for (const RECT& r : cell.Rects())
        for (int py = r.top; py < r.bottom; ++py)
          for (int px = r.left; px < r.right; ++px) dc->Surface()->Write(px, py, value);
    }
    DrawTextAt(*dc, x, y, line.text, limit.get());
    if (line.prefixAt >= 0 && line.prefixAt < static_cast<int>(line.text.size()) && dc->Surface()) {
      // The prefixed character is underlined.
      const std::vector<int> advances = Advances(*dc, line.text);
      int ux = x;
      for (int i = 0; i < line.prefixAt; ++i) ux += advances[i];
      RegionData mark(dc->SurfaceX(ux), dc->SurfaceY(y + m.tmAscent + 1), dc->SurfaceX(ux + advances[line.prefixAt]),
                      dc->SurfaceY(y + m.tmAscent + 2));
      if (limit) mark.Intersect(*limit);
      mark.Intersect(dc->EffectiveClip());
      const uint32_t value = ColorToPixel(dc->state.textColor);
      for (const RECT& r : mark.Rects())
        for (int px = r.left; px < r.right; ++px) dc->Surface()->Write(px, r.top, value);
    }
    y += lineHeight;
  }
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - rect->top + height : height;
}

}  // namespace

extern "C" int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  // With DT_TABSTOP the high byte of the low word is the tab length, not flags.
  if (format & DT_TABSTOP) return LayOutText(dc, text, count, rect, format & ~0xFF00u, (format >> 8) & 0xFF);
  return LayOutText(dc, text, count, rect, format, 8);
}

extern "C" int WINAPI DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  if (params == nullptr) return DrawTextW(dc, text, count, rect, format);
  if (params->cbSize != sizeof(DRAWTEXTPARAMS) || rect == nullptr || text == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The margins narrow the rectangle the text is laid out in.
  RECT inner = *rect;
  inner.left += params->iLeftMargin;
  inner.right -= params->iRightMargin;
  const int tabChars = (format & DT_TABSTOP) && params->iTabLength > 0 ? params->iTabLength : 8;
  const int height = LayOutText(dc, text, count, &inner, format, tabChars);
  if (format & DT_CALCRECT) {
    rect->right = inner.right + params->iRightMargin;
    rect->bottom = inner.bottom;
  }
  params->uiLengthDrawn = static_cast<UINT>(count < 0 ? std::char_traits<char16_t>::length(text) : count);
  return height;
}
