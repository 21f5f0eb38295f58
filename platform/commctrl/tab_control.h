// SysTabControl32: one row of tabs, the selection and its notifications,
// and the display area the pages go in.
#pragma once

#include <string>
#include <vector>

#include "commctrl/control_window.h"
#include "commctrl/tabcontrol.h"

namespace pelko::commctrl {

class TabControl : public ControlBase {
 public:
  TabControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();

 private:
  struct Item {
    std::u16string text;
    int image = -1;
    LPARAM lParam = 0;
  };

  int RowHeight() const;
  RECT ItemRect(int index) const;
  int HitTest(POINT point) const;
  // Asks the parent, selects, tells it; false when the parent refused.
  bool Choose(int index);
  void Adjust(bool larger, RECT& rect) const;
  void Paint(HDC dc);

  std::vector<Item> m_items;
  int m_selected = -1;
  HIMAGELIST m_images = nullptr;
  bool m_hasFocus = false;
};

}  // namespace pelko::commctrl
