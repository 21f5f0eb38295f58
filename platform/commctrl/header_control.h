// SysHeader32: the items in display order, their painting, and the divider
// drag that resizes an item.
#pragma once

#include <string>
#include <vector>

#include "commctrl/control_window.h"
#include "commctrl/header.h"

namespace pelko::commctrl {

class HeaderControl : public ControlBase {
 public:
  HeaderControl(HWND window, const CREATESTRUCTW& create);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  static void Register();
  // The height the header takes at its font.
  int Height() const;

 private:
  struct Item {
    int width = 0;
    std::u16string text;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
  };

  int InsertItem(int index, const HDITEMW& item);
  BOOL DeleteItem(int index);
  BOOL GetItem(int index, HDITEMW& item) const;
  BOOL SetItem(int index, const HDITEMW& item);
  void Apply(Item& item, const HDITEMW& from);
  // The item's rectangle, items laid out left to right in display order.
  RECT ItemRect(int index) const;
  int HitTest(POINT point, UINT& flags) const;
  void Layout(HDLAYOUT& layout) const;
  void Paint(HDC dc);
  void PaintItem(HDC dc, int index, const RECT& rect) const;
  // Sends one of the item notifications; answers the parent's result.
  LRESULT NotifyItem(UINT code, int index, int button, HDITEMW* item) const;

  void BeginTrack(int index, POINT point);
  void Track(POINT point);
  void EndTrack(POINT point);
  void OnButtonDown(POINT point);
  void OnButtonUp(POINT point);

  std::vector<Item> m_items;
  std::vector<int> m_order;  // display position -> item index
  int m_tracking = -1;       // item whose divider is dragged
  int m_trackOffset = 0;     // pointer x minus the divider's x at the press
  int m_pressed = -1;        // item pressed as a button
};

}  // namespace pelko::commctrl
