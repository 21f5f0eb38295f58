// The panel's station-and-title text: two texts side by side in two colours
// and fonts that, when they do not fit, run by as a marquee. The texts are
// drawn once per change into a colour strip and a mask strip; each tick only
// moves the window over them and composes it on a canvas kept for the size.
#pragma once

#include <afxwin.h>

#include <optional>

#include "SkinStatic.h"
#include "TagMark.h"
#include "TagRunDrawer.h"

class CSkinScrollStatic : public CSkinStatic {
 public:
  CSkinScrollStatic();
  ~CSkinScrollStatic() override;

  // The texts shown (empty when none).
  virtual void GetTexts(CString& first, CString& second);
  // As SetTexts; the runs (copied; NULL clears them) switch the second text's font.
  virtual void SetTextsWithRuns(LPCTSTR first, LPCTSTR second, const TagMarkList* runs);
  // Shows new texts; nothing when they equal the shown ones but for letter case.
  virtual void SetTexts(LPCTSTR first, LPCTSTR second);
  // Builds the strips anew for the shown texts, after the label moved or changed size.
  void RefreshText();
  int GetClientHeight();

 private:
  CRect m_client;
  std::optional<CString> m_first;
  std::optional<CString> m_second;
  CBitmap m_colourStrip;
  CBitmap m_maskStrip;
  // The strips stay selected here between builds, for the ticks to blit from.
  CDC m_colourDC;
  CDC m_maskDC;
  // Background, mask and colour composed before they go to the screen.
  CDC m_canvasDC;
  CBitmap m_canvas;
  CSize m_canvasSize;
  int m_nTickInterval = 100;
  int m_nOffset = 0;
  int m_nWrapLimit = 0;
  TagMarkList m_runs;
  TagRunDrawer m_runDrawer;

  void BuildScrollBitmaps(LPCTSTR first, LPCTSTR second);
  void DropStrips();
  // A canvas of the size, made when it has none of that size.
  bool EnsureCanvas(CDC& like, int width, int height);
  // Width of text in font (the DC's own font when font has none).
  static int TextWidth(CDC* pDC, const CString& text, CFont* pFont);

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnMoveMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
