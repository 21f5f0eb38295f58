// ToolbarWindow32: buttons and separators laid out in rows (wrapping at
// TBSTATE_WRAP and, when wrapable, at the window's edge), hot tracking with
// TBN_HOTITEMCHANGE, custom drawing, and WM_COMMAND on a click.
#pragma once

#include <string>
#include <vector>

#include "commctrl/control_window.h"
#include "commctrl/toolbar.h"

namespace pelko::commctrl {

class ToolbarControl : public ControlBase {
 public:
  ToolbarControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  struct Button {
    int image = 0;
    int command = 0;
    BYTE state = 0;
    BYTE style = 0;
    DWORD_PTR data = 0;
    std::u16string text;
  };

  bool ValidIndex(int index) const { return index >= 0 && index < (int)m_buttons.size(); }
  int IndexOfCommand(int command) const;
  bool Usable(int index) const;
  BOOL InsertButtons(int at, int count, const TBBUTTON* buttons);
  // Button rectangles; computed from scratch whenever they are asked for.
  std::vector<RECT> Layout() const;
  SIZE ButtonSize() const;
  int SeparatorWidth(const Button& button) const;
  int HitTest(POINT point) const;
  void SetHot(int index, DWORD reason);
  void Click(int index);
  void AutoSize();
  LRESULT CustomDraw(DWORD stage, HDC dc, const RECT& rect, const Button* button, UINT itemState);
  void Paint(HDC dc);
  void PaintButton(HDC dc, const Button& button, const RECT& rect, UINT itemState);

  std::vector<Button> m_buttons;
  HIMAGELIST m_images = nullptr;
  SIZE m_bitmapSize{16, 15};
  SIZE m_buttonSize{0, 0};  // 0: from the bitmap size and texts
  DWORD m_exStyle = 0;
  int m_hot = -1;
  int m_pressed = -1;
  bool m_tracking = false;  // asked for WM_MOUSELEAVE
};

}  // namespace pelko::commctrl
