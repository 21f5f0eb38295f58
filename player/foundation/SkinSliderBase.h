// What the panel's two skinned trackbars share: the thumb and its hot look,
// the window region, hover tracking, and a drag that tells the parent at the
// press, then at most every 250 ms, and at the release or the loss of the
// mouse capture where the thumb was left (WM_HSCROLL, posted). Keys pressed on
// a slider go to the parent with the focus. Each slider paints itself.
#pragma once

#include <afxcmn.h>

#include "gdi/unique_gdi_object.h"

class CSkinSliderBase : public CSliderCtrl {
 public:
  ~CSkinSliderBase() override;

  BOOL SetThumbBitmaps(HBITMAP hThumb, HBITMAP hThumbHot);
  void SetThumbPos(int nPos);
  // Posts WM_HSCROLL to the parent with the code and the current position.
  virtual void NotifyScroll(UINT nSBCode);
  // Paints the slider into pDC at its place in the parent's client area.
  void PaintToParentDC(CDC* pDC);
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // bKeyUps: key releases go to the parent too.
  explicit CSkinSliderBase(bool bKeyUps);
  // Paints the whole slider into target at (0, 0); nothing without a track.
  virtual void Draw(HDC target) = 0;
  // Takes the region for the window (kept only while no window took it).
  void ApplyRegion(HRGN hRegion);
  // The thumb stands out of a shaped track, where the parent paints the
  // slider into its own picture: both paint again when the thumb changes,
  // after the window took its shape for the thumb's place.
  void RepaintWithParent();
  // A slider whose thumb can leave its track's shape takes the thumb into
  // its window's shape here, so that the thumb takes the presses on it.
  virtual void ShapeAroundThumb() {}
  // The bitmap shown as the thumb now: the hot one while hovered.
  HBITMAP CurrentThumb() const;
  // Copies the thumb to (x, y) of dc, keyed when a transparent colour is set.
  void DrawThumb(HDC dc, int x, int y, int width, int height) const;

  COLORREF m_crTransparent = 0;
  bool m_bHorizontal = true;
  int m_nThumbSize = 0;
  UniqueGdiObject<HBITMAP> m_thumb;
  UniqueGdiObject<HBITMAP> m_thumbHot;
  UniqueGdiObject<HRGN> m_region;

 private:
  bool m_bKeyUps;
  BOOL m_bHover = FALSE;
  BOOL m_bTracking = FALSE;
  int m_nLastNotified = -1;
  int m_nDragPos = 0;
  bool m_bDragging = false;

  int PosFromPoint(POINT point);
  void EndDrag();

  afx_msg void OnPaint();
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};

// A bitmap's size; 0 x 0 for none.
SIZE SkinBitmapSize(HBITMAP bitmap);
