// A panel label drawn in its own colours and font over an optional copy of
// the panel's picture, so that it blends into the skin.
#pragma once

#include <afxwin.h>

#include "SkinBackground.h"

class CSkinStatic : public CStatic {
 public:
  CSkinStatic();
  ~CSkinStatic() override;

  // The main font from plf (sent to the window when it exists), the second
  // font from plfSecond when it is given.
  void SetFonts(const LOGFONT* plf, const LOGFONT* plfSecond);
  void SetBkColor(COLORREF cr);
  void SetText(LPCTSTR lpszText);
  // A copy of the picture becomes the background; NULL only removes it.
  void SetBackground(CBitmap* pBitmap);
  // The background becomes the client area filled with the background colour.
  void CreateSolidBackground();
  // Paints the label into pDC where it lies in the parent's client area.
  void PaintToParentDC(CDC* pDC);

  COLORREF m_crText = 0;
  COLORREF m_crText2 = 0;  // the second text's, for the marquee

 protected:
  COLORREF m_crBack = 0;
  CBrush m_brush;
  CFont m_font;
  CFont m_font2;
  SkinBackground m_background;

  // Copies the background (client size) to dc at (0, 0); nothing without one.
  void DrawBackground(HDC dc);

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};

// A font of lf's height, weight and face as the skinned controls make theirs:
// no italic, underline or strike-out, DEFAULT_CHARSET, outline precision.
HFONT CreateSkinFont(const LOGFONT& lf);
