// msctls_updown32: the position and range, the two arrow buttons with their
// auto-repeat, the buddy window it sits beside and writes its number into,
// and the arrow keys it takes from that buddy.
#pragma once

#include "commctrl/control_window.h"
#include "commctrl/updown.h"

namespace pelko::commctrl {

class UpDownControl : public ControlBase {
 public:
  UpDownControl(HWND window, const CREATESTRUCTW& create);
  ~UpDownControl() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();
  // Steps as the up (+1) or down (-1) arrow does: asks the parent, moves, tells it.
  void Press(int direction);

 private:
  bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }
  HWND SetBuddy(HWND buddy);
  void PlaceBesideBuddy();
  void ReleaseBuddy();
  void WriteBuddy() const;
  void ReadBuddy();
  void SetPosition(int position);
  // The arrow half under a point: +1 up (right), -1 down (left), 0 none.
  int ArrowAt(POINT point) const;
  void Paint(HDC dc);

  int m_lower = 100;  // the classic default range runs from 100 down to 0
  int m_upper = 0;
  int m_position = 0;
  HWND m_buddy = nullptr;
  int m_pressed = 0;  // the arrow held, as ArrowAt
};

}  // namespace pelko::commctrl
