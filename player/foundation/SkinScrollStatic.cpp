/*
 * Paints two texts straight to the window, or, when LayOutMarquee finds that they must scroll,
 * blends them over the background from prepared strips. SetTexts and RefreshText lead to
 * BuildScrollBitmaps, which starts a wait timer; its end starts the tick timer, and each tick
 * advances m_nOffset and invalidates. Whether the colour strip exists decides which way OnPaint
 * takes. The move and size handlers refresh m_client alone, so strips match a new size only after
 * RefreshText.
 */
#include "SkinScrollStatic.h"

#include <algorithm>

#include "MarqueeLayout.h"

namespace {

constexpr UINT_PTR kTickTimer = 100;
// The wait runs once before the ticks begin; the tick timer then repeats.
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
  // GDI does not delete a bitmap that is still selected into a DC, so here too each DC goes before
  // its bitmap.
  DropStrips();
  if (m_canvasDC.GetSafeHdc() != nullptr) m_canvasDC.DeleteDC();
  m_canvas.DeleteObject();
  ClearTagMarks(m_runs);
}

// The DCs let go of the strips before the strips go.
void CSkinScrollStatic::DropStrips() {
  for (CDC* strip : {&m_colourDC, &m_maskDC})
    if (strip->GetSafeHdc() != nullptr) strip->DeleteDC();
  m_colourStrip.DeleteObject();
  m_maskStrip.DeleteObject();
}

bool CSkinScrollStatic::EnsureCanvas(CDC& like, int width, int height) {
  // Ticks repaint often, so an existing canvas of the right size is used again.
  if (m_canvas.GetSafeHandle() != nullptr && m_canvasSize == CSize(width, height)) return true;
  if (m_canvasDC.GetSafeHdc() != nullptr) m_canvasDC.DeleteDC();
  m_canvas.DeleteObject();
  // The size stays zero until both parts are made, so a failed attempt is tried again at the next
  // paint. OnPaint meanwhile draws the texts directly.
  m_canvasSize = CSize(0, 0);
  if (!m_canvasDC.CreateCompatibleDC(&like) || !m_canvas.CreateCompatibleBitmap(&like, width, height)) return false;
  m_canvasDC.SelectObject(&m_canvas);
  m_canvasSize = CSize(width, height);
  return true;
}

void CSkinScrollStatic::GetTexts(CString& first, CString& second) {
  first = m_first.value_or(CString());
  second = m_second.value_or(CString());
}

void CSkinScrollStatic::SetTextsWithRuns(LPCTSTR first, LPCTSTR second, const TagMarkList* runs) {
  // The runs are stored first, since BuildScrollBitmaps, reached through SetTexts, draws with
  // m_runs.
  if (runs != nullptr) CopyTagMarks(m_runs, *runs);
  else ClearTagMarks(m_runs);
  SetTexts(first, second);
}

void CSkinScrollStatic::SetTexts(LPCTSTR first, LPCTSTR second) {
  if (first == nullptr) first = u"";
  if (second == nullptr) second = u"";
  // Both texts are set together, so testing the first also answers for the second. Leaving here
  // keeps a running marquee from jumping back to its start.
  if (m_first && SameMarqueeTexts(*m_first, *m_second, first, second)) return;
  BuildScrollBitmaps(first, second);
  Invalidate(FALSE);
}

void CSkinScrollStatic::RefreshText() {
  if (!m_first) return;
  // Copies, because BuildScrollBitmaps assigns the very members its arguments would otherwise
  // point into.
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
  // A font without a handle is not selected, so the DC's current font is measured.
  CFont* old = pFont->GetSafeHandle() != nullptr ? pDC->SelectObject(pFont) : nullptr;
  const int width = pDC->GetTextExtent(text).cx;
  if (old != nullptr) pDC->SelectObject(old);
  return width;
}

// Stores the texts, measures them and, if they must scroll, draws both strips and starts the wait.
// The old strips are dropped before the layout is known, so texts that fit leave none and OnPaint
// draws directly.
void CSkinScrollStatic::BuildScrollBitmaps(LPCTSTR first, LPCTSTR second) {
  m_first = CString(first);
  m_second = CString(second);
  CClientDC dc(this);
  DropStrips();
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
  // Made compatible with the window's DC: a fresh memory DC holds a monochrome bitmap and would
  // give strips without colour.
  m_colourStrip.CreateCompatibleBitmap(&dc, layout.stripWidth, H);
  m_maskStrip.CreateCompatibleBitmap(&dc, layout.stripWidth, H);
  const CRect firstRect(layout.firstLeft, 0, layout.firstLeft + w1, H);
  // The runs switch faces at the second font's height; their colours are the strips' own.
  LOGFONT secondFont{};
  if (m_font2.GetSafeHandle() != nullptr) m_font2.GetLogFont(&secondFont);
  const CRect secondRect(layout.secondLeft, 0, layout.stripWidth - W, H);
  // The two passes draw the same shapes: coloured text on black, and black text on white as the
  // mask.
  const struct {
    CDC* dc;
    CBitmap* bitmap;
    COLORREF ground, first, second;
  } passes[] = {{&m_colourDC, &m_colourStrip, RGB(0, 0, 0), m_crText, m_crText2},
                {&m_maskDC, &m_maskStrip, RGB(255, 255, 255), 0, 0}};
  for (const auto& pass : passes) {
    CDC& strip = *pass.dc;
    strip.CreateCompatibleDC(&dc);
    strip.SelectObject(pass.bitmap);
    // The DC's own font is put back after drawing, so the member fonts do not stay selected in a
    // strip that outlives this call.
    CFont* oldFont = strip.GetCurrentFont();
    strip.FillSolidRect(0, 0, layout.stripWidth, H, pass.ground);
    strip.SetBkMode(TRANSPARENT);
    strip.SetBkColor(pass.ground);
    strip.SetTextColor(pass.first);
    if (m_font.GetSafeHandle() != nullptr) strip.SelectObject(&m_font);
    CRect r = firstRect;
    strip.DrawTextEx(*m_first, &r, kStripFormat, nullptr);
    strip.SetTextColor(pass.second);
    m_runDrawer.Draw(&strip, *m_second, secondRect, kStripFormat, m_runs, static_cast<HFONT>(m_font2.GetSafeHandle()),
                     secondFont.lfHeight, TagRunDrawer::Colours::kKept);
    strip.SelectObject(oldFont);
  }
  m_nOffset = layout.startOffset;
  m_nWrapLimit = layout.wrapLimit;
  SetTimer(kWaitTimer, kMarqueeWaitMs, nullptr);
}

void CSkinScrollStatic::OnPaint() {
  CPaintDC dc(this);
  const int W = m_client.right, H = m_client.bottom;
  if (m_colourStrip.GetSafeHandle() != nullptr && EnsureCanvas(dc, W, H)) {
    // Black where no background lies, as on a new canvas.
    m_canvasDC.FillSolidRect(0, 0, W, H, RGB(0, 0, 0));
    DrawBackground(m_canvasDC.GetSafeHdc());
    // AND with the mask blackens the text's pixels and keeps the rest; OR then adds the colours. A
    // background value of 0x40 becomes 0 under text and takes the text colour, while elsewhere it
    // stays 0x40, as the colour strip is black there.
    m_canvasDC.BitBlt(0, 0, W, H, &m_maskDC, m_nOffset, 0, SRCAND);
    m_canvasDC.BitBlt(0, 0, W, H, &m_colourDC, m_nOffset, 0, SRCPAINT);
    dc.BitBlt(0, 0, W, H, &m_canvasDC, 0, 0, SRCCOPY);
    return;
  }
  // Before the first SetTexts nothing is drawn, not even the background.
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
  // The second text starts kMarqueeGap after the first and may use the rest of the width.
  CRect second(w1 + kMarqueeGap, 0, W, H);
  dc.DrawText(*m_second, &second, DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(oldFont);
}

void CSkinScrollStatic::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kWaitTimer) {
    // A window timer repeats until killed, so the wait is ended here to fire just once.
    KillTimer(kWaitTimer);
    SetTimer(kTickTimer, (UINT)m_nTickInterval, nullptr);
  } else if (nIDEvent == kTickTimer) {
    m_nOffset = NextMarqueeOffset(m_nOffset, m_nWrapLimit);
    Invalidate(FALSE);
  }
  CSkinStatic::OnTimer(nIDEvent);
}

LRESULT CSkinScrollStatic::OnMoveMessage(WPARAM, LPARAM) {
  // OnPaint takes its width and height from m_client, not from the window.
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
