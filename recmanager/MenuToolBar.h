// MenuToolBar: the item bar of a CGradientMenu window, one menu item per row.
// It draws the items itself (hot bar, engraved grey text, check marks,
// submenu arrows) and turns the mouse and keys into clicks, submenus,
// mnemonics and closing of the menus.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <vector>

#include "commctrl/toolbar.h"
#include "mfc/toolbar.h"

class CGradientMenu;

// Posted to the item bar: click the hot item.
#define WM_MENU_CLICK (WM_USER + 101)

// One button's copy of its menu item.
struct MenuItemCopy {
  MENUITEMINFOW info{};
  CString text;
};

class MenuToolBar : public CToolBar {
 public:
  explicit MenuToolBar(CGradientMenu& menu);
  ~MenuToolBar() override;

  BOOL CreateItemBar();
  // One row per item of the menu; answers the bar's size.
  SIZE Fill(HMENU menu);
  const MenuItemCopy& Item(int index) const { return m_items[(size_t)index]; }
  int ItemCount() const { return (int)m_items.size(); }
  BOOL IsUsable(int index) const;
  void ResetPressed() { m_nPressed = -1; }

  // The custom draw of the bar (NM_CUSTOMDRAW heard by the menu window).
  LRESULT DrawItem(NMTBCUSTOMDRAW* draw);
  void Click(int index, BOOL byKeyboard);

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void OnItemMouseMove(POINT point);

 private:
  void OnKey(UINT key);
  void OnMnemonic(WCHAR key);
  void MoveHot(int step);

  CGradientMenu& m_menu;
  HFONT m_font;
  int m_nLastHot = -1;
  int m_nMouseItem = -1;
  POINT m_mousePoint{-1, -1};
  int m_nPressed = -1;
  std::vector<MenuItemCopy> m_items;
};
