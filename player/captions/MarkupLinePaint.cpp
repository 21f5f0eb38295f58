// Painting one display line: runs of text between the marks, each in the
// colour and face the marks give, drawn with GDI or rasterized into a DIB.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "MarkupLine.h"
#include "OutlinedText.h"
#include "Text.h"
#include "TextStyle.h"

namespace {

constexpr char16_t kDefaultFace[] = u"MS PGothic";

// 0xAARRGGBB of a style colour, AA the opacity its alpha leaves.
DWORD LayerColour(COLORREF colour, BYTE alpha) {
  // The byte order flips because a COLORREF keeps red in its low byte: 0x000000FF with style alpha
  // 0 becomes 0xFFFF0000. With alpha 255 the opacity byte is 0 and the layer leaves the picture as
  // it was.
  return static_cast<DWORD>(255 - alpha) << 24 | (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void DrawWord(const BITMAP* target, const CWord* word, const RECT* clip, int x, int y, int colourIndex, bool body,
              bool border) {
  // The marker in the second entry makes this a list of one colour, used for all columns of the
  // word.
  const DWORD colours[2] = {LayerColour(word->m_style.m_colours[colourIndex], word->m_style.m_alphas[colourIndex]),
                            0xFFFFFFFF};
  word->DrawMasks(target, clip, nullptr, x, y, colours, body, border);
}

}  // namespace

void CMarkupLine::PaintWordShadow(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                                  int originY) {
  const CTextStyle& style = word->m_style;
  if (style.m_shadowDepth <= 0) return;
  // The depth is in subsamples, as x and y are, and rounds to the nearest: 2.5 gives 3, while 0.3
  // gives 0.
  const int depth = static_cast<int>(style.m_shadowDepth + 0.5);
  const bool outline = style.m_outlineWidth > 0;
  // An opaque body hides the shadow under it: only the outline casts one then.
  if (style.m_alphas[0] == 255 && !outline) return;
  word->Paint(x + depth, y + depth, originX, originY);
  // A style alpha of 255 means opacity 0. A body with some opacity casts a filled shadow, widened
  // by the outline if there is one; a fully transparent body casts the outline ring alone.
  if (style.m_alphas[0] < 255)
    DrawWord(target, word, clip, x + depth, y + depth, 3, true, outline);
  else
    DrawWord(target, word, clip, x + depth, y + depth, 3, false, true);
}

void CMarkupLine::PaintWordOutline(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                                   int originY) {
  const CTextStyle& style = word->m_style;
  if (style.m_borderStyle != 0) return;
  word->Paint(x, y, originX, originY);
  // When both alphas are 0 the outline also fills the area under the body, so the body's soft edge
  // pixels blend into the outline colour and not into the picture. Otherwise the ring alone is
  // drawn, or the outline colour would show through a translucent body.
  const bool underBody = style.m_alphas[0] == 0 && style.m_alphas[1] == 0;
  DrawWord(target, word, clip, x, y, 2, underBody, true);
}

void CMarkupLine::PaintWordBody(const BITMAP* target, CWord* word, const RECT* clip, int x, int y, int originX,
                                int originY) {
  word->Paint(x, y, originX, originY);
  DrawWord(target, word, clip, x, y, 0, true, false);
}

// m_faceFont owns the face font while it is selected into dc. GDI does not delete a font that is
// still selected, so both branches select the replacement first and release the old face font
// afterwards.
void CMarkupLine::SelectTagFont(HDC dc, const TagRecord* record, COLORREF defaultColour, HFONT defaultFont,
                                int fontHeight) {
  if (record && record->kind == TagRecord::kFont) {
    SetTextColor(dc, record->colour);
    if (record->face[0] == 0) return;
    UniqueGdiObject<HFONT> font(CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                            0, 0, record->face));
    if (!font) return;
    HFONT replaced = static_cast<HFONT>(SelectObject(dc, font.Get()));
    // The first displaced font that is not a face font is kept for Paint to restore. A face font
    // is not kept, because the assignment below deletes it.
    if (!m_savedFont && replaced != m_faceFont.Get()) m_savedFont = replaced;
    m_faceFont = std::move(font);  // deletes a face font it replaces
    return;
  }
  SetTextColor(dc, defaultColour);
  SelectObject(dc, defaultFont);
  m_faceFont.Reset();
}

void CMarkupLine::Paint(const BITMAP* target, CTextStyle* style, HDC dc, const RECT* box, RECT* out, int fontHeight,
                        HFONT defaultFont, COLORREF textColour, COLORREF outlineColour, int outlineType,
                        COLORREF shadowColour, DWORD glyphBackground, UINT alignment, int mode) {
  m_renderScale = mode == 1 ? 4 : mode == 2 ? 8 : 0;
  const bool eightSubsamples = mode == 2;
  const bool rasterized = m_renderScale != 0 && target && style;
  // The saved font belongs to one paint; a line is painted many times.
  m_savedFont = nullptr;

  RECT textBox = *box;
  DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &textBox, DT_CALCRECT | DT_NOPREFIX);
  const int lineWidth = GetWidth(dc);
  *out = *box;
  out->right = out->left + lineWidth;
  out->bottom = out->top + (textBox.bottom - textBox.top);
  const int spare = static_cast<int>(box->right - box->left) - lineWidth;
  // The centre bit wins when both are set. For a box 100 wide and a line of 40, centring shifts by
  // 30 and right alignment by 60. A line of 120 gives a spare of -20, so centring lets it hang out
  // by 10 on both sides.
  const int shift = (alignment & 1) ? spare >> 1 : (alignment & 2) ? spare : 0;
  OffsetRect(out, shift, 0);
  RECT run = *out;

  RECT clip{0, 0, 0, 0};
  if (target) {
    clip = RECT{0, 0, target->bmWidth, target->bmHeight};
    if (style) {
      style->m_outlineWidth = outlineType == -1 ? 0 : outlineType == 1 ? 3 * m_renderScale : m_renderScale;
      style->m_colours[2] = outlineColour;
      style->m_colours[3] = shadowColour;
    }
  }
  m_currentColour = textColour;

  // One run of text, whole; layOut measures its rectangle first.
  auto paintRun = [&](int start, int end, bool layOut) {
    const WCHAR* text = m_text.c_str() + start;
    const int length = end - start;
    if (!rasterized) {
      DrawOutlinedText(&run, dc, length, text, defaultFont, outlineColour, outlineType);
      return;
    }
    POINT origin;
    // The layout sets run.right, which the mark loop needs as the start of what follows. The last
    // run has nothing after it and keeps the edges it has.
    if (layOut) {
      DrawTextW(dc, text, length, &run, DT_CALCRECT | DT_NOPREFIX);
      origin = POINT{m_renderScale * run.left, m_renderScale * run.top};
    } else {
      origin = POINT{(run.left + run.right) / 2 * 4, (run.top + run.bottom) / 2 * 4};
    }
    const int x = m_renderScale * run.left, y = m_renderScale * run.top;
    CText word(dc, *style, std::u16string(text, length).c_str(), 0, eightSubsamples);
    PaintWordShadow(target, &word, &clip, x, y, origin.x, origin.y);
    PaintWordOutline(target, &word, &clip, x, y, origin.x, origin.y);
    PaintWordBody(target, &word, &clip, x, y, origin.x, origin.y);
  };

  int painted = 0;
  const int length = static_cast<int>(m_text.size());
  // A mark acts on the text after it: for a font mark or a mark without a record, the pending text
  // is painted with the old font and colour before the mark is applied.
  for (const auto& mark : m_marks) {
    const TagRecord* record = mark->record.get();
    const int position = std::min(mark->position, length);
    if (record && record->kind == TagRecord::kImage) {
      // At a font height of 24 the scale is 1.5: a glyph 16 wide, 18 with its outline columns, is
      // drawn 27 wide and moves run.left by 25.
      const int width = DrawGlyph(dc, record->src, run.left, run.top - 2, m_currentColour, glyphBackground,
                                  fontHeight * 0.0625f);
      run.left += width - 2;
    } else if (position > painted) {
      paintRun(painted, position, true);
      run.left = run.right;
      run.right = out->right;
    }
    SelectTagFont(dc, record, textColour, defaultFont, fontHeight);
    if (record) m_currentColour = record->colour;
    if (style) {
      if (record && record->face[0] != 0) {
        std::fill(std::begin(style->m_face), std::end(style->m_face), WCHAR{0});
        std::copy(std::begin(record->face), std::end(record->face), style->m_face);
        run.left += fontHeight / 3;
      }
      if (record) {
        style->m_colours[0] = record->colour;
      } else {
        m_currentColour = style->m_colours[0];
        style->m_colours[0] = textColour;
      }
      style->m_colours[2] = outlineColour;
    }
    // The text after a glyph keeps the colour in effect at the glyph, as
    // rasterized text does; selecting the image reset it to the default.
    if (record && record->kind == TagRecord::kImage) SetTextColor(dc, m_currentColour);
    // painted does not move back, so a mark placed before an earlier one repeats no text.
    painted = std::max(painted, position);
  }

  InflateRect(out, 2, 2);
  if (painted < length) paintRun(painted, length, false);
  if (m_savedFont) {
    SelectObject(dc, m_savedFont);
    m_faceFont.Reset();
    if (style) {
      std::fill(std::begin(style->m_face), std::end(style->m_face), WCHAR{0});
      std::copy(std::begin(kDefaultFace), std::end(kDefaultFace), style->m_face);
    }
  }
}
