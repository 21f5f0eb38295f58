// The vertical scroll bar of a list of rows (layer-internal), which the list
// box and the combo box's dropped list each keep: a ScrollBar child along the
// list's right edge, shown while the rows do not all fit, and the first shown
// row that its arrows, track and thumb and the wheel move.
#pragma once

#include "base/wintypes.h"

namespace pelko::user {

class ListScrollBar {
 public:
  static constexpr int kWidth = 16;

  // Places the bar along the right of `area` (the list's client coordinates),
  // made at the first call; it shows while `count` rows exceed `perPage`,
  // and its values, and the list's own SB_VERT values, follow `top`.
  void Update(HWND list, const RECT& area, int count, int perPage, int top);
  bool Shown() const;
  HWND Handle() const { return m_bar; }
  // `area` less the bar while it shows.
  RECT RowsArea(const RECT& area) const;

  // The first row after the bar's WM_VSCROLL (wParam), not yet clamped.
  int TopAfterScroll(WPARAM wParam, int top, int perPage, int count) const;
  // The first row after a WM_MOUSEWHEEL turn (wParam); a part of a notch
  // waits for the next turn.
  int TopAfterWheel(WPARAM wParam, int top);

 private:
  HWND m_bar = nullptr;
  int m_wheelRest = 0;
};

}  // namespace pelko::user
