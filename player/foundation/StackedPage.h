// TStackedPage: a page of a TStackedDialog. It paints the same kind of strip
// frame, never closes on Enter or Escape, and hands every key to its owner.
#pragma once

#include <afxwin.h>

#include "StackedFrame.h"

class TStackedPage : public CDialog {
 public:
  TStackedPage(UINT templateId, CWnd* parent);
  ~TStackedPage() override;

  BOOL SetFrameBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                       COLORREF transparent);
  // Keys aimed at the page or its controls are posted to the parent unchanged.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual void OnPageShow() {}
  // Before the page is hidden or destroyed.
  virtual void OnPageHide() {}
  // Once, after the window exists and is placed.
  virtual void OnPageCreate() {}
  virtual void OnPageDestroy() {}

  const StackedFrame& Frame() const { return m_frame; }
  // What fills the page where it has no background strip.
  COLORREF m_crBackground = 0xC8D0D4;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  StackedFrame m_frame;
};

// Sets the frame's region on a window (which owns it from then on).
void ApplyStackedFrameRegion(HWND window, const StackedFrame& frame);
// Paints the frame into the DC of a WM_ERASEBKGND.
void PaintStackedFrame(HWND window, HDC dc, const StackedFrame& frame, COLORREF fill);
