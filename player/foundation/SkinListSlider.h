// The skinned vertical scroller the skinned lists put along their right edge:
// a trackbar painted as a track stretched between two arrow buttons and a
// thumb with three looks. It tells its list where to scroll with WM_VSCROLL.
#pragma once

#include <afxcmn.h>

#include <memory>

#include "SkinButton.h"
#include "gdi/unique_gdi_object.h"

#define IDC_LISTSLIDER_UP 63000
#define IDC_LISTSLIDER_DOWN 63001

class CSkinListSlider : public CSliderCtrl {
 public:
  CSkinListSlider();
  ~CSkinListSlider() override;

  // Takes the four bitmaps (owned from now on) and makes the arrows anew. TRUE.
  BOOL SetBitmaps(HBITMAP hTrack, HBITMAP hThumb, HBITMAP hUpArrow, HBITMAP hDownArrow);
  // FALSE paints the slider plain and hides the arrows.
  void SetScrollable(BOOL bScrollable);
  void SetThumbPos(int nPos);
  // WM_VSCROLL to the parent with the code and the current position.
  virtual void NotifyScroll(UINT nSBCode);
  // Moves the thumb to the point's position; -1 when that is where it was
  // (or the slider has no room for the thumb to move in).
  int PosFromPoint(POINT* point);

 private:
  int m_nTrackHeight = 1;
  int m_nTrackWidth = 1;
  int m_nThumbHeight = 1;
  int m_nThumbFrameWidth = 1;
  UniqueGdiObject<HBITMAP> m_track;
  UniqueGdiObject<HBITMAP> m_thumb;  // normal, pressed, hover side by side
  std::unique_ptr<CSkinButton> m_pUpArrow;
  std::unique_ptr<CSkinButton> m_pDownArrow;
  bool m_bDragging = false;
  BOOL m_bScrollable = TRUE;
  int m_nThumbFrame = 0;
  BOOL m_bTracking = FALSE;

  std::unique_ptr<CSkinButton> MakeArrow(UINT id, HBITMAP hBitmap, bool atBottom);
  int ArrowHeight(const std::unique_ptr<CSkinButton>& arrow) const;
  void PlaceArrows(int clientHeight);
  void ScrollParentBy(int delta);
  void EndDrag();

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnUpArrow();
  afx_msg void OnDownArrow();
  DECLARE_MESSAGE_MAP()
};
