// The child window that carries the video picture inside the main window.
// It hands its mouse input to the parent, so that clicks, double clicks and
// pointer tracking over the picture are the main window's.
#pragma once

#include <afxwin.h>

class CNullWnd : public CWnd {
  DECLARE_DYNAMIC(CNullWnd)
 public:
  explicit CNullWnd(int nValue);
  ~CNullWnd() override;

 protected:
  // Registers and uses the class "quarn_video".
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

 private:
  BOOL m_bTracking = FALSE;
  int m_nValue;

  void Forward(UINT message, WPARAM wParam, LPARAM lParam);

  afx_msg LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
