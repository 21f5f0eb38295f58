/*
 * Draws the window text as a row of glyph bitmaps, either on the control's own paint or into a
 * parent's DC. Both ways end in DrawDigits, which reads the text back from the window, so SetText
 * keeps no copy and only has to store the text and invalidate. The reflected colour handler serves
 * painting done by the static control itself.
 */
#include "SkinNumberStatic.h"

#include "PaintIntoParent.h"

BEGIN_MESSAGE_MAP(CSkinNumberStatic, CStatic)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CSkinNumberStatic::CSkinNumberStatic() : m_brush(RGB(0, 0, 0)) {}

CSkinNumberStatic::~CSkinNumberStatic() {
  if (m_hWnd != nullptr) DestroyWindow();
}

void CSkinNumberStatic::SetDigitBitmap(int nIndex, HBITMAP hBitmap) {
  if (nIndex < 0 || nIndex >= kDigitGlyphs) return;
  m_glyphs[(size_t)nIndex].Reset(hBitmap);
}

void CSkinNumberStatic::SetBackground(CBitmap* pBitmap) { m_background.CopyFrom(*this, pBitmap); }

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
    // A width of -1 marks a glyph without a usable bitmap for LayOutDigits, setting it apart from
    // any real width.
    widths[i] = set ? info.bmWidth : -1;
    heights[i] = set ? info.bmHeight : 0;
  }
  // Everything is composed in a memory bitmap and copied once, so the black fill never flickers
  // through between the digits.
  HDC picture = ::CreateCompatibleDC(target);
  HBITMAP canvas = ::CreateCompatibleBitmap(target, client.Width(), client.Height());
  HGDIOBJ oldCanvas = ::SelectObject(picture, canvas);
  RECT all{0, 0, client.Width(), client.Height()};
  ::FillRect(picture, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HDC glyphs = ::CreateCompatibleDC(target);
  // The DC's first bitmap is remembered so that it can be put back: a glyph left selected could
  // not be selected into another DC.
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
  PaintIntoParent(*this, *pDC, 0, [&](CDC& memory, const CRect& place) {
    // Needed for empty text, when DrawDigits returns without painting its own black.
    memory.FillRect(CRect(0, 0, place.Width(), place.Height()), &m_brush);
    DrawDigits(memory.GetSafeHdc());
  });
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
  if (!m_background.Exists()) return m_brush;
  CRect client;
  GetClientRect(&client);
  CWindowDC own(this);
  m_background.Draw(own.GetSafeHdc(), client.Width(), client.Height());
  // The picture has just been drawn over the whole client area, so a null brush is returned to
  // keep a background fill from covering it.
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
