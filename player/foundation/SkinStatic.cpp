#include "SkinStatic.h"

BEGIN_MESSAGE_MAP(CSkinStatic, CStatic)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

// OUT_OUTLINE_PRECIS: outline fonts, which every face of the layer is.
constexpr BYTE kOutlinePrecision = 8;

}  // namespace

HFONT CreateSkinFont(const LOGFONT& lf) {
  return ::CreateFontW(lf.lfHeight, 0, 0, 0, lf.lfWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, kOutlinePrecision,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, lf.lfFaceName);
}

CSkinStatic::CSkinStatic() : m_brush(RGB(0, 0, 0)) {}

CSkinStatic::~CSkinStatic() {
  DropBackground();
  if (m_hWnd != nullptr) DestroyWindow();
}

void CSkinStatic::SetFonts(const LOGFONT* plf, const LOGFONT* plfSecond) {
  if (plf != nullptr) {
    m_font.DeleteObject();
    m_font.Attach(CreateSkinFont(*plf));
    if (m_hWnd != nullptr) SetFont(static_cast<HFONT>(m_font.GetSafeHandle()), TRUE);
  }
  if (plfSecond != nullptr) {
    m_font2.DeleteObject();
    m_font2.Attach(CreateSkinFont(*plfSecond));
  }
}

void CSkinStatic::SetBkColor(COLORREF cr) {
  m_crBack = cr;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(cr);
}

void CSkinStatic::SetText(LPCTSTR lpszText) {
  SetWindowText(lpszText);
  Invalidate(TRUE);
}

void CSkinStatic::DropBackground() {
  // The DC lets go of the picture before the bitmap goes.
  if (m_backgroundDC.GetSafeHdc() != nullptr) m_backgroundDC.DeleteDC();
  m_background.DeleteObject();
}

void CSkinStatic::SetBackground(CBitmap* pBitmap) {
  DropBackground();
  if (pBitmap == nullptr || pBitmap->GetSafeHandle() == nullptr) return;
  BITMAP info{};
  if (!pBitmap->GetObject(sizeof info, &info)) return;
  // Copied by drawing, so that row padding and pixel formats take care of themselves.
  CClientDC client(this);
  CDC source;
  source.CreateCompatibleDC(&client);
  CBitmap* oldSource = source.SelectObject(pBitmap);
  m_background.CreateCompatibleBitmap(&client, info.bmWidth, info.bmHeight);
  m_backgroundDC.CreateCompatibleDC(&client);
  m_backgroundDC.SelectObject(&m_background);
  m_backgroundDC.BitBlt(0, 0, info.bmWidth, info.bmHeight, &source, 0, 0, SRCCOPY);
  source.SelectObject(oldSource);
}

void CSkinStatic::CreateSolidBackground() {
  DropBackground();
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_background.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  m_backgroundDC.CreateCompatibleDC(&dc);
  m_backgroundDC.SelectObject(&m_background);
  m_backgroundDC.FillSolidRect(&client, m_crBack);
}

void CSkinStatic::DrawBackground(HDC dc) {
  if (m_backgroundDC.GetSafeHdc() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  ::BitBlt(dc, 0, 0, client.Width(), client.Height(), m_backgroundDC.GetSafeHdc(), 0, 0, SRCCOPY);
}

void CSkinStatic::PaintToParentDC(CDC* pDC) {
  if (pDC == nullptr) return;
  CRect client;
  GetClientRect(&client);
  CRect place = client;
  ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&place), 2);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillRect(&client, &m_brush);
  // The standard static painting, which asks this label for its colours.
  DefWindowProc(WM_PAINT, (WPARAM)memory.GetSafeHdc(), 0);
  pDC->BitBlt(place.left, place.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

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
  if (m_backgroundDC.GetSafeHdc() == nullptr) return m_brush;
  CWindowDC own(this);
  DrawBackground(own.GetSafeHdc());
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
