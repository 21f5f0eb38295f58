// A push button painted from a strip of skin frames (normal, pressed, hover,
// disabled) and cut to the shape of the first frame: pixels of the key
// colour are neither shown nor clicked.
#pragma once

#include <afxwin.h>

#include "gdi/unique_gdi_object.h"

class CSkinButton : public CButton {
 public:
  CSkinButton();
  // The first two arguments are kept for the owners that pass them; unused.
  CSkinButton(UINT, COLORREF, int nFrames);
  ~CSkinButton() override;

  // Takes the strip (owned from now on), shapes the window by it and sizes
  // the window to one frame. False without a bitmap.
  bool SetSkinBitmap(HBITMAP hBitmap, COLORREF crTransparent);
  // Paints the button into a DC of its parent's client area at its place,
  // over what the parent painted there, for pictures of a whole panel.
  void PaintToParentDC(CDC* pDC);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  BOOL m_bHover = FALSE;
  BOOL m_bTracking = FALSE;

 public:
  // While set the fourth frame shows whatever the state; set by owners.
  BOOL m_bLatched = FALSE;

 private:
  COLORREF m_crTransparent = 0;
  UniqueGdiObject<HBITMAP> m_skin;
  UniqueGdiObject<HRGN> m_region;  // only until a window takes it

 public:
  int m_nFrames = 3;

 private:
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;

  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
