/*
 * Draws a text as consecutive runs on one line. Draw walks the marks in order, draws the text
 * before each one in the current font and colour, then applies the mark to what follows. RunFont
 * supplies fonts from a cache the drawer owns.
 */
#include "TagRunDrawer.h"

#include <algorithm>

void TagRunDrawer::Draw(CDC* pDC, const CString& text, CRect rect, UINT format, const TagMarkList& marks,
                        HFONT baseFont, int runHeight, Colours colours) {
  HDC dc = pDC->GetSafeHdc();
  const HGDIOBJ before = baseFont != nullptr ? ::SelectObject(dc, baseFont) : ::GetCurrentObject(dc, OBJ_FONT);
  const HGDIOBJ base = baseFont != nullptr ? baseFont : before;
  const COLORREF colour = pDC->GetTextColor();
  const LPCTSTR chars = text;
  const int length = text.GetLength();
  const LONG right = rect.right;
  int pos = 0;
  for (const auto& mark : marks) {
    // Clamping keeps runs inside the text and stops them going backwards: at pos 3 of 5
    // characters, a mark at 9 ends the run at 5 and one at 1 gives an empty run, yet both still
    // switch font and colour.
    const int end = std::clamp(mark->position, pos, length);
    if (end > pos) {
      CRect measured = rect;
      // DT_CALCRECT draws nothing; it fits measured to the run, and its right edge is where the
      // next run starts.
      pDC->DrawText(chars + pos, end - pos, &measured, DT_CALCRECT | DT_NOPREFIX);
      pDC->DrawText(chars + pos, end - pos, &measured, format);
      rect.left = measured.right;
      rect.right = right;
      rect.bottom = measured.bottom;
    }
    if (mark->record == nullptr) {
      ::SelectObject(dc, base);
      if (colours == Colours::kFromMarks) pDC->SetTextColor(colour);
    } else {
      if (HFONT font = RunFont(runHeight, mark->record->face)) ::SelectObject(dc, font);
      if (colours == Colours::kFromMarks) pDC->SetTextColor(mark->record->colour);
    }
    pos = end;
  }
  if (pos < length) pDC->DrawText(chars + pos, length - pos, &rect, format);
  pDC->SetTextColor(colour);
  ::SelectObject(dc, before);
}

HFONT TagRunDrawer::RunFont(int height, LPCWSTR face) {
  if (face == nullptr || face[0] == 0) return nullptr;
  const auto key = std::make_pair(height, std::u16string(face));
  if (const auto found = m_fonts.find(key); found != m_fonts.end()) return found->second.Get();
  UniqueGdiObject<HFONT> font(::CreateFontW(height, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                            DEFAULT_PITCH, face));
  if (!font) return nullptr;
  return m_fonts.emplace(key, std::move(font)).first->second.Get();
}
