#include "SkinNumberStatic.h"

BEGIN_MESSAGE_MAP(CSkinNumberStatic, CStatic)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CSkinNumberStatic::CSkinNumberStatic() : m_brush(RGB(0, 0, 0)) {}

CSkinNumberStatic::~CSkinNumberStatic() {
  // The DC lets go of the background before the bitmap goes.
  if (m_backgroundDC.GetSafeHdc() != nullptr) m_backgroundDC.DeleteDC();
  if (m_hWnd != nullptr) DestroyWindow();
}

void CSkinNumberStatic::SetDigitBitmap(int nIndex, HBITMAP hBitmap) {
  if (nIndex < 0 || nIndex >= kDigitGlyphs) return;
  m_glyphs[(size_t)nIndex].Reset(hBitmap);
}

void CSkinNumberStatic::SetBackground(CBitmap* pBitmap) {
  if (m_backgroundDC.GetSafeHdc() != nullptr) m_backgroundDC.DeleteDC();
  m_background.DeleteObject();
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

void CSkinNumberStatic::SetText(LPCTSTR lpszText) {
  SetWindowText(lpszText);
  Invalidate(TRUE);
}

void CSkinNumberStatic::DrawDigits(HDC target) {
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  CRect client;
  GetClientRect(&client);
  int widths[kDigitGlyphs];
  int heights[kDigitGlyphs];
  for (int i = 0; i < kDigitGlyphs; ++i) {
    BITMAP info{};
    const bool set = m_glyphs[(size_t)i] && GetObjectW(m_glyphs[(size_t)i].Get(), sizeof info, &info);
    widths[i] = set ? info.bmWidth : -1;
    heights[i] = set ? info.bmHeight : 0;
  }
  HDC picture = ::CreateCompatibleDC(target);
  HBITMAP canvas = ::CreateCompatibleBitmap(target, client.Width(), client.Height());
  HGDIOBJ oldCanvas = ::SelectObject(picture, canvas);
  RECT all{0, 0, client.Width(), client.Height()};
  ::FillRect(picture, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HDC glyphs = ::CreateCompatibleDC(target);
  HGDIOBJ oldGlyph = ::GetCurrentObject(glyphs, OBJ_BITMAP);
  for (const DigitPlace& place : LayOutDigits(text, widths)) {
    ::SelectObject(glyphs, m_glyphs[(size_t)place.glyph].Get());
    ::BitBlt(picture, place.x, kDigitTop, widths[place.glyph], heights[place.glyph], glyphs, 0, 0, SRCCOPY);
  }
  ::SelectObject(glyphs, oldGlyph);
  ::DeleteDC(glyphs);
  ::BitBlt(target, 0, 0, client.Width(), client.Height(), picture, 0, 0, SRCCOPY);
  ::SelectObject(picture, oldCanvas);
  ::DeleteObject(canvas);
  ::DeleteDC(picture);
}

void CSkinNumberStatic::PaintToParentDC(CDC* pDC) {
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
  DrawDigits(memory.GetSafeHdc());
  pDC->BitBlt(place.left, place.top, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

LRESULT CSkinNumberStatic::OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }

void CSkinNumberStatic::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  DrawDigits(dc);
  ::EndPaint(m_hWnd, &paint);
}

HBRUSH CSkinNumberStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_crText);
  pDC->SetBkColor(m_crBack);
  if (m_backgroundDC.GetSafeHdc() == nullptr) return m_brush;
  CRect client;
  GetClientRect(&client);
  CWindowDC own(this);
  own.BitBlt(0, 0, client.Width(), client.Height(), &m_backgroundDC, 0, 0, SRCCOPY);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
