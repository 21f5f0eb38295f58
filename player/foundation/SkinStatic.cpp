/*
 * Paints a label as a background picture with one line of transparent text over it, cut with an
 * ellipsis when too long. OnPaint does this for the label's own window; PaintToParentDC instead
 * has the standard static control paint into a memory bitmap, which asks CtlColor for the colours.
 * The setters change the font, brush and background used for this.
 */
#include "SkinStatic.h"

#include "PaintIntoParent.h"

BEGIN_MESSAGE_MAP(CSkinStatic, CStatic)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// OUT_OUTLINE_PRECIS: outline fonts, which every face of the layer is.
constexpr BYTE kOutlinePrecision = 8;

}  // namespace

// The caller owns the font; SetFonts hands it to a CFont, which deletes it.
HFONT CreateSkinFont(const LOGFONT& lf) {
  return ::CreateFontW(lf.lfHeight, 0, 0, 0, lf.lfWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, kOutlinePrecision,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, lf.lfFaceName);
}

CSkinStatic::CSkinStatic() : m_brush(RGB(0, 0, 0)) {}

CSkinStatic::~CSkinStatic() {
  // The window goes while the font it was given and this class's handlers still exist.
  if (m_hWnd != nullptr) DestroyWindow();
}

void CSkinStatic::SetFonts(const LOGFONT* plf, const LOGFONT* plfSecond) {
  if (plf != nullptr) {
    // Attach needs an empty CFont, so the old font is deleted first. The window still holds the
    // old handle until SetFont gives it the new one.
    m_font.DeleteObject();
    m_font.Attach(CreateSkinFont(*plf));
    if (m_hWnd != nullptr) SetFont(static_cast<HFONT>(m_font.GetSafeHandle()), TRUE);
  }
  if (plfSecond != nullptr) {
    m_font2.DeleteObject();
    m_font2.Attach(CreateSkinFont(*plfSecond));
  }
}

// Call this before CreateSolidBackground, which fills with the colour set at that moment. No
// repaint is asked for here.
void CSkinStatic::SetBkColor(COLORREF cr) {
  m_crBack = cr;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(cr);
}

void CSkinStatic::SetText(LPCTSTR lpszText) {
  SetWindowText(lpszText);
  Invalidate(TRUE);
}

void CSkinStatic::SetBackground(CBitmap* pBitmap) { m_background.CopyFrom(*this, pBitmap); }

void CSkinStatic::CreateSolidBackground() { m_background.FillClient(*this, m_crBack); }

void CSkinStatic::DrawBackground(HDC dc) {
  if (!m_background.Exists()) return;
  CRect client;
  GetClientRect(&client);
  m_background.Draw(dc, client.Width(), client.Height());
}

void CSkinStatic::PaintToParentDC(CDC* pDC) {
  if (pDC == nullptr) return;
  PaintIntoParent(*this, *pDC, 0, [&](CDC& memory, const CRect& place) {
    memory.FillRect(CRect(0, 0, place.Width(), place.Height()), &m_brush);
    // The standard static painting, which asks this label for its colours.
    DefWindowProc(WM_PAINT, (WPARAM)memory.GetSafeHdc(), 0);
  });
}

// TRUE tells Windows that the background is done, so it is not erased before each painting, which
// would flicker.
LRESULT CSkinStatic::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

void CSkinStatic::OnPaint() {
  CPaintDC dc(this);
  CFont* oldFont = m_font.GetSafeHandle() != nullptr ? dc.SelectObject(&m_font) : nullptr;
  DrawBackground(dc.GetSafeHdc());
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(m_crBack);
  dc.SetTextColor(m_crText);
  CString text;
  GetWindowText(text);
  CRect client;
  GetClientRect(&client);
  dc.DrawTextEx(text, &client, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, nullptr);
  if (oldFont != nullptr) dc.SelectObject(oldFont);
}

HBRUSH CSkinStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_crText);
  pDC->SetBkColor(m_crBack);
  // Without a picture the standard painting fills with m_brush; with one, the null brush fills
  // nothing.
  if (!m_background.Exists()) return m_brush;
  CWindowDC own(this);
  DrawBackground(own.GetSafeHdc());
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
