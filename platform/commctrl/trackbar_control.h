// msctls_trackbar32: range, position, page and line sizes, the painted
// channel, thumb and ticks, and the mouse and keys that move the thumb.
#pragma once

#include "commctrl/control_window.h"
#include "commctrl/trackbar.h"

namespace pelko::commctrl {

class TrackbarControl : public ControlBase {
 public:
  TrackbarControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  bool Vertical() const { return (Style() & TBS_VERT) != 0; }
  RECT ChannelRect() const;
  RECT ThumbRect() const;
  // The position a point along the channel stands for.
  int PositionAt(POINT point) const;
  void SetPosition(int position, bool redraw);
  // Moves by `code` and tells the parent.
  void Step(int code);
  void NotifyParent(int code) const;
  void Paint(HDC dc);
  void PaintPointedThumb(HDC dc, const RECT& thumb) const;
  void OnButtonDown(POINT point);
  void OnMouseMove(POINT point);
  void OnButtonUp(POINT point);
  void OnKeyDown(UINT key);

  int m_min = 0;
  int m_max = 100;
  int m_position = 0;
  int m_pageSize = 20;
  int m_lineSize = 1;
  int m_ticFrequency = 1;
  bool m_dragging = false;
  int m_dragOffset = 0;  // pointer minus the thumb's centre at the press
  bool m_paging = false;
  bool m_hasFocus = false;
};

}  // namespace pelko::commctrl
