// msctls_progress32: range, position and step, painted as classic blocks
// (or a smooth bar) in the highlight colour.
#pragma once

#include "commctrl/control_window.h"
#include "commctrl/imagelist.h"
#include "commctrl/progress.h"

namespace pelko::commctrl {

class ProgressControl : public ControlBase {
 public:
  ProgressControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  // Answers the previous position.
  int SetPosition(int position);
  void Paint(HDC dc);

  int m_low = 0;
  int m_high = 100;
  int m_position = 0;
  int m_step = 10;
  COLORREF m_barColor = CLR_DEFAULT;  // CLR_DEFAULT: the system colours
  COLORREF m_bkColor = CLR_DEFAULT;
};

}  // namespace pelko::commctrl
