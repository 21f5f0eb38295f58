#include "SkinScrollStatic.h"

#include <algorithm>

#include "MarqueeLayout.h"

namespace {

constexpr UINT_PTR kTickTimer = 100;
constexpr UINT_PTR kWaitTimer = 101;
constexpr UINT kStripFormat = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

}  // namespace

BEGIN_MESSAGE_MAP(CSkinScrollStatic, CSkinStatic)
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_MESSAGE(WM_MOVE, OnMoveMessage)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CSkinScrollStatic::CSkinScrollStatic() = default;

CSkinScrollStatic::~CSkinScrollStatic() {
  m_colourStrip.DeleteObject();
  m_maskStrip.DeleteObject();
  ClearTagMarks(m_runs);
}

void CSkinScrollStatic::GetTexts(CString& first, CString& second) {
  first = m_first.value_or(CString());
  second = m_second.value_or(CString());
}

void CSkinScrollStatic::SetTextsWithRuns(LPCTSTR first, LPCTSTR second, const TagMarkList* runs) {
  if (runs != nullptr) CopyTagMarks(m_runs, *runs);
  else ClearTagMarks(m_runs);
  SetTexts(first, second);
}

void CSkinScrollStatic::SetTexts(LPCTSTR first, LPCTSTR second) {
  if (first == nullptr) first = u"";
  if (second == nullptr) second = u"";
  if (m_first && SameMarqueeTexts(*m_first, *m_second, first, second)) return;
  BuildScrollBitmaps(first, second);
  Invalidate(FALSE);
}

void CSkinScrollStatic::RefreshText() {
  if (!m_first) return;
  const CString first = *m_first, second = *m_second;
  BuildScrollBitmaps(first, second);
  Invalidate(FALSE);
}

int CSkinScrollStatic::GetClientHeight() {
  CRect client;
  GetClientRect(&client);
  return client.Height();
}

int CSkinScrollStatic::TextWidth(CDC* pDC, const CString& text, CFont* pFont) {
  CFont* old = pFont->GetSafeHandle() != nullptr ? pDC->SelectObject(pFont) : nullptr;
  const int width = pDC->GetTextExtent(text).cx;
  if (old != nullptr) pDC->SelectObject(old);
  return width;
}

void CSkinScrollStatic::BuildScrollBitmaps(LPCTSTR first, LPCTSTR second) {
  m_first = CString(first);
  m_second = CString(second);
  CClientDC dc(this);
  m_colourStrip.DeleteObject();
  m_maskStrip.DeleteObject();
  GetClientRect(&m_client);
  const int W = m_client.right, H = m_client.bottom;
  const int w1 = TextWidth(&dc, *m_first, &m_font);
  const int w2 = TextWidth(&dc, *m_second, &m_font2);
  const MarqueeLayout layout = LayOutMarquee(W, w1, w2);
  if (!layout.scrolls) {
    // A wait still pending from longer texts would start the ticks again.
    KillTimer(kTickTimer);
    KillTimer(kWaitTimer);
    return;
  }
  m_colourStrip.CreateCompatibleBitmap(&dc, layout.stripWidth, H);
  m_maskStrip.CreateCompatibleBitmap(&dc, layout.stripWidth, H);
  CDC strip;
  strip.CreateCompatibleDC(&dc);
  CFont* oldFont = strip.GetCurrentFont();
  const CRect firstRect(layout.firstLeft, 0, layout.firstLeft + w1, H);
  const CRect secondRect(layout.secondLeft, 0, layout.stripWidth - W, H);
  const struct {
    CBitmap* bitmap;
    COLORREF ground, first, second;
  } passes[] = {{&m_colourStrip, RGB(0, 0, 0), m_crText, m_crText2}, {&m_maskStrip, RGB(255, 255, 255), 0, 0}};
  for (const auto& pass : passes) {
    CBitmap* oldBitmap = strip.SelectObject(pass.bitmap);
    strip.FillSolidRect(0, 0, layout.stripWidth, H, pass.ground);
    strip.SetBkMode(TRANSPARENT);
    strip.SetBkColor(pass.ground);
    strip.SetTextColor(pass.first);
    if (m_font.GetSafeHandle() != nullptr) strip.SelectObject(&m_font);
    CRect r = firstRect;
    strip.DrawTextEx(*m_first, &r, kStripFormat, nullptr);
    strip.SetTextColor(pass.second);
    DrawTextRuns(&strip, *m_second, secondRect, kStripFormat, m_runs, &m_font2);
    strip.SelectObject(oldFont);
    strip.SelectObject(oldBitmap);
  }
  m_nOffset = layout.startOffset;
  m_nWrapLimit = layout.wrapLimit;
  SetTimer(kWaitTimer, kMarqueeWaitMs, nullptr);
}

void CSkinScrollStatic::DrawTextRuns(CDC* pDC, LPCTSTR text, CRect rect, UINT format, const TagMarkList& runs,
                                     CFont* pFont) {
  LOGFONT lf{};
  if (pFont->GetSafeHandle() != nullptr) pFont->GetLogFont(&lf);
  CFont* before = pFont->GetSafeHandle() != nullptr ? pDC->SelectObject(pFont) : nullptr;
  CFont runFont;  // the font of the run being drawn, when a mark made one
  const int length = (int)std::char_traits<char16_t>::length(text);
  const LONG right = rect.right;
  int pos = 0;
  for (const auto& mark : runs) {
    const int end = std::clamp(mark->position, pos, length);
    if (end > pos) {
      CRect measured = rect;
      pDC->DrawText(text + pos, end - pos, &measured, DT_CALCRECT | DT_NOPREFIX);
      pDC->DrawText(text + pos, end - pos, &measured, format);
      rect.left = measured.right;
      rect.right = right;
      rect.bottom = measured.bottom;
    }
    // A mark without a record closes a font: back to the second font.
    CFont next;
    if (mark->record != nullptr) {
      next.Attach(::CreateFontW(lf.lfHeight, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, mark->record->face));
    }
    if (next.GetSafeHandle() != nullptr) pDC->SelectObject(&next);
    else if (pFont->GetSafeHandle() != nullptr) pDC->SelectObject(pFont);
    runFont.DeleteObject();
    if (next.GetSafeHandle() != nullptr) runFont.Attach(next.Detach());
    pos = end;
  }
  if (pos < length) pDC->DrawText(text + pos, length - pos, &rect, format);
  if (before != nullptr) pDC->SelectObject(before);
  else if (pFont->GetSafeHandle() != nullptr) pDC->SelectObject(pFont);
}

void CSkinScrollStatic::OnPaint() {
  CPaintDC dc(this);
  const int W = m_client.right, H = m_client.bottom;
  if (m_colourStrip.GetSafeHandle() != nullptr) {
    CDC picture, strip;
    picture.CreateCompatibleDC(&dc);
    strip.CreateCompatibleDC(&dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* oldCanvas = picture.SelectObject(&canvas);
    DrawBackground(picture.GetSafeHdc());
    CBitmap* oldStrip = strip.SelectObject(&m_maskStrip);
    picture.BitBlt(0, 0, W, H, &strip, m_nOffset, 0, SRCAND);
    strip.SelectObject(&m_colourStrip);
    picture.BitBlt(0, 0, W, H, &strip, m_nOffset, 0, SRCPAINT);
    dc.BitBlt(0, 0, W, H, &picture, 0, 0, SRCCOPY);
    strip.SelectObject(oldStrip);
    picture.SelectObject(oldCanvas);
    return;
  }
  if (!m_first) return;
  DrawBackground(dc.GetSafeHdc());
  dc.SetBkMode(TRANSPARENT);
  CFont* oldFont = dc.GetCurrentFont();
  dc.SetTextColor(m_crText);
  if (m_font.GetSafeHandle() != nullptr) dc.SelectObject(&m_font);
  const int w1 = dc.GetTextExtent(*m_first).cx;
  CRect first(0, 0, w1, H);
  dc.DrawText(*m_first, &first, DT_SINGLELINE | DT_VCENTER);
  if (m_font2.GetSafeHandle() != nullptr) dc.SelectObject(&m_font2);
  dc.SetTextColor(m_crText2);
  CRect second(w1 + kMarqueeGap, 0, W, H);
  dc.DrawText(*m_second, &second, DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(oldFont);
}

void CSkinScrollStatic::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWaitTimer) {
    KillTimer(kWaitTimer);
    SetTimer(kTickTimer, (UINT)m_nTickInterval, nullptr);
  } else if (nIDEvent == kTickTimer) {
    m_nOffset = NextMarqueeOffset(m_nOffset, m_nWrapLimit);
    Invalidate(FALSE);
  }
  CSkinStatic::OnTimer(nIDEvent);
}

LRESULT CSkinScrollStatic::OnMoveMessage(WPARAM, LPARAM) {
  GetClientRect(&m_client);
  return Default();
}

void CSkinScrollStatic::OnSize(UINT nType, int cx, int cy) {
  GetClientRect(&m_client);
  CSkinStatic::OnSize(nType, cx, cy);
}

HBRUSH CSkinScrollStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_crText);
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;  // the parent chooses the brush
}
