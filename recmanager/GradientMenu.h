// CGradientMenu: a menu resource shown as a popup window of its own instead
// of a system menu. A side bar at its left edge carries a vertical gradient
// (or a bitmap) and the menu's caption written upwards; a MenuToolBar shows
// the items. Submenus open as further CGradientMenu windows, each running its
// own message loop inside its parent's; the chosen command is posted to the
// owner as WM_COMMAND.
#pragma once

#include <afxwin.h>

#include <memory>

#include "MenuToolBar.h"

// Sent to a menu window by its item bar: open the submenu of item wParam
// (lParam TRUE when a key opened it).
#define WM_MENU_OPEN_SUBMENU (WM_USER + 103)

// Flags of a menu window.
constexpr int kMenuIsSubmenu = 0x1;
constexpr int kMenuOpenedByKeyboard = 0x100;

class CGradientMenu : public CWnd, public CMenu {
 public:
  // sideBitmap replaces the gradient when it is a valid bitmap.
  CGradientMenu(int sideBarWidth, BOOL sideBarInSubmenus, HBITMAP sideBitmap, BOOL stretchBitmap = TRUE);
  ~CGradientMenu() override;

  // The menu shown: attached before TrackPopup, detached after it.
  BOOL Attach(HMENU hMenu) { return CMenu::Attach(hMenu); }
  HMENU Detach() { return CMenu::Detach(); }
  using CMenu::m_hMenu;

  void SetGradient(COLORREF top, COLORREF bottom, LPCTSTR caption, COLORREF captionColor);
  // Shows the menu at (x, y), or beside anchor for a submenu, and returns
  // when it has closed (1); 0 when owner is no window or no window could be made.
  BOOL TrackPopup(int x, int y, CWnd* owner, const RECT* anchor);

  CWnd* Owner() const { return m_pOwner; }
  CGradientMenu* OpenSubmenu() const { return m_pOpenSubmenu; }
  HWND ItemBarWindow() const { return m_pItemBar ? m_pItemBar->GetSafeHwnd() : nullptr; }
  // Closes the submenus below this menu, this submenu, or every menu of the chain.
  void CloseSubmenus();
  void CloseThisSubmenu();
  void CloseChain();

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Hides the window and ends its message loop.
  virtual void EndModalLoop();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PaintSideBar(HDC dc);
  void ShowSubmenu(int index, BOOL byKeyboard);
  BOOL IsChainWindow(HWND window) const;
  CGradientMenu* TopMenu();

  CWnd* m_pOwner = nullptr;
  CGradientMenu* m_pParentMenu = nullptr;
  HBITMAP m_hSideBitmap;
  int m_nStretch;
  CGradientMenu* m_pOpenSubmenu = nullptr;
  BOOL m_bSideBarInSubmenus;
  int m_nSideBarWidth;
  int m_nFlags = 0;
  std::unique_ptr<MenuToolBar> m_pItemBar;
  CString m_strCaption;
  COLORREF m_crGradientTop = RGB(0, 0, 0);
  COLORREF m_crGradientBottom = RGB(0, 0, 0);
  COLORREF m_crCaption = RGB(255, 255, 255);
  BOOL m_bDone = FALSE;
};
