// The multi-line grid's 13-pixel skinned scroll bar: arrows, a track and a
// thumb placed from the grid's scroll step; clicks, held arrows and thumb
// drags become WM_VSCROLL to the grid.
#pragma once

#include <afxwin.h>

#include "ScrollStepOwner.h"
#include "gdi/unique_gdi_object.h"

class CSkinVerticleScrollbar : public CStatic {
 public:
  CSkinVerticleScrollbar();
  ~CSkinVerticleScrollbar() override;

  // Each bitmap replaces (and deletes) the one before. TRUE.
  BOOL SetBitmaps(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow, HBITMAP hDownArrow);
  // Places the thumb from the owner's scroll step and redraws.
  void UpdateThumb();
  void ClampThumb();
  void Draw();
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();

 private:
  UniqueGdiObject<HBITMAP> m_track;
  UniqueGdiObject<HBITMAP> m_thumb;
  UniqueGdiObject<HBITMAP> m_downArrow;
  UniqueGdiObject<HBITMAP> m_upArrow;

 public:
  // The grid scrolled; set by the grid after it made the bar.
  CScrollStepOwner* m_pOwner = nullptr;

 private:
  bool m_bUpPressed = false;
  bool m_bDownPressed = false;
  bool m_bDragging = false;
  int m_nThumbTop = 0;

  int ClientHeight() const;
  void Scroll(UINT nSBCode);

  afx_msg void OnPaint();
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
