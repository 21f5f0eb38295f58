// A thin bar the user drags to share space between two neighbouring
// windows. While the button is held a two-line track follows the pointer on
// the screen within a range; on release the bar moves there and tells its
// owner by how much (WM_NOTIFY, SPLITTER_MOVED).
#pragma once

#include <afxwin.h>

#define SPLITTER_MOVED (WM_USER + 1)

// What WM_NOTIFY carries: the bar's new centre less its centre at the press,
// positive to the right or downwards.
struct SplitterNotify {
  NMHDR hdr;
  int delta;
};

class CSplitterControl : public CStatic {
 public:
  CSplitterControl();
  ~CSplitterControl() override;

  // A 5-pixel bar across the rectangle's longer side.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);
  // Allowed track positions, parent client coordinates.
  void SetRange(int nMin, int nMax);
  // nBelow under and nAbove over the centre; a negative centre stands for the bar's own.
  void SetRangeAround(int nBelow, int nAbove, int nCentre = -1);
  // Draws the track at the screen position (x, y); drawn twice it is gone.
  virtual void DrawTrackLine(CDC* pDC, int x, int y);
  // Moves the bar so that its centre lies at x (vertical bar) or y, parent client coordinates.
  void MoveTo(int x, int y);
  // Moves one edge of a neighbour: 3 the bottom by nDelta, 4 the top by -nDelta.
  static void ResizeNeighbour(CWnd* pWnd, int nDelta, int nEdge);

 private:
  BOOL m_bPressed = FALSE;
  int m_nOrientation = 0;  // 1 vertical (moves sideways), 2 horizontal
  int m_nTrackX = 0;
  int m_nTrackY = 0;
  int m_nMin = -1;
  int m_nMax = -1;
  int m_nPressCentre = 0;

  bool IsVertical() const;
  int Centre() const;  // across the bar, screen coordinates
  HWND NotifiedWindow() const;
  void DrawTrackOnScreen();

  afx_msg void OnPaint();
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
