// The panel's time display: the window text ("01:23:45/02:00:00") drawn with
// digit glyph bitmaps on black.
#pragma once

#include <afxwin.h>

#include <array>

#include "DigitLayout.h"
#include "SkinBackground.h"
#include "gdi/unique_gdi_object.h"

class CSkinNumberStatic : public CStatic {
 public:
  CSkinNumberStatic();
  ~CSkinNumberStatic() override;

  // Glyph nIndex (0-9 the digits, 10 ":", 11 "/") becomes hBitmap, owned
  // from now on; any other index leaves the bitmap the caller's.
  void SetDigitBitmap(int nIndex, HBITMAP hBitmap);
  // A copy of the picture becomes the background; NULL only removes it.
  void SetBackground(CBitmap* pBitmap);
  void SetText(LPCTSTR lpszText);
  void PaintToParentDC(CDC* pDC);

 private:
  COLORREF m_crText = 0;
  COLORREF m_crBack = 0;
  CBrush m_brush;
  SkinBackground m_background;
  std::array<UniqueGdiObject<HBITMAP>, kDigitGlyphs> m_glyphs;

  // Paints the glyphs of the window text on black into target (client size, at 0, 0).
  void DrawDigits(HDC target);

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
