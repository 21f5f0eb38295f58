/*
 * Shows a popup menu as a window of its own, with a painted side bar beside a toolbar that holds
 * the items. TrackPopup builds the window, runs a message loop until m_bDone is set, and then
 * destroys it. A sub-menu is another such object whose loop runs nested inside a message its
 * parent is handling; m_pParentMenu and m_pOpenSubmenu link the chain both ways. Closing therefore
 * only hides windows and marks loops as done, and the nested TrackPopup calls then unwind from the
 * innermost outwards.
 */
#include "GradientMenu.h"

#include "MenuGeometry.h"

namespace {

constexpr const WCHAR* kMenuClassName = u"BitmapMenu";
constexpr const WCHAR* kMenuTitle = u"Pelko-menu";
constexpr int kFrameExtra = 6;
constexpr int kCaptionLeft = 4;

// The caption's font: Arial 16, semi-bold, reading upwards.
HFONT CreateCaptionFont() {
  LOGFONTW font{};
  font.lfHeight = 16;
  font.lfWeight = 600;
  // Angles are in tenths of a degree, so 900 is a quarter turn anticlockwise; escapement and
  // orientation are kept equal.
  font.lfEscapement = 900;
  font.lfOrientation = 900;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(font.lfFaceName, u"Arial", LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

}  // namespace

// A handle that is not a bitmap counts as none, and the side bar then shows the gradient.
CGradientMenu::CGradientMenu(int sideBarWidth, BOOL sideBarInSubmenus, HBITMAP sideBitmap, BOOL stretchBitmap)
    : m_hSideBitmap(sideBitmap != nullptr && GetObjectType(sideBitmap) == OBJ_BITMAP ? sideBitmap : nullptr),
      m_nStretch(stretchBitmap ? 1 : 0),
      m_bSideBarInSubmenus(sideBarInSubmenus),
      m_nSideBarWidth(sideBarWidth) {}

CGradientMenu::~CGradientMenu() {
  m_pItemBar.reset();
  if (CWnd::GetSafeHwnd() != nullptr) CWnd::DestroyWindow();
  // Without this, CMenu's destructor would destroy the attached menu handle, which for a sub-menu
  // still belongs to the parent menu.
  CMenu::Detach();
}

void CGradientMenu::SetGradient(COLORREF top, COLORREF bottom, LPCTSTR caption, COLORREF captionColor) {
  m_crGradientTop = top;
  m_crGradientBottom = bottom;
  m_strCaption = caption ? caption : u"";
  m_crCaption = captionColor;
}

BOOL CGradientMenu::PreCreateWindow(CREATESTRUCT& cs) {
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, kMenuClassName, &wc)) {
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    // MFC subclasses the window as it creates it, so the class needs only the default procedure.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
    wc.lpszClassName = kMenuClassName;
    if (!RegisterClassW(&wc)) return FALSE;
  }
  cs.lpszClass = kMenuClassName;
  return TRUE;
}

BOOL CGradientMenu::TrackPopup(int x, int y, CWnd* owner, const RECT* anchor) {
  const bool submenu = (m_nFlags & kMenuIsSubmenu) != 0;
  // A sub-menu keeps the owner ShowSubmenu gave it.
  if (!submenu) m_pOwner = owner;
  if (m_pOwner == nullptr || !::IsWindow(m_pOwner->GetSafeHwnd()) || m_hMenu == nullptr) return 0;
  // Sent before Fill reads the menu, so that the owner can still update its items.
  m_pOwner->SendMessage(submenu ? WM_INITMENUPOPUP : WM_INITMENU, (WPARAM)m_hMenu, 0);

  const HWND parent = submenu && m_pParentMenu ? m_pParentMenu->CWnd::GetSafeHwnd() : m_pOwner->GetSafeHwnd();
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, kMenuClassName,
                kMenuTitle, WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr))
    return 0;
  // Linked before the focus moves to this window: the parent is then deactivated and must find the
  // new window in its chain, or it would close the whole chain.
  if (submenu && m_pParentMenu) m_pParentMenu->m_pOpenSubmenu = this;

  m_pItemBar = std::make_unique<MenuToolBar>(*this);
  if (!m_pItemBar->CreateItemBar()) {
    CWnd::DestroyWindow();
    return 0;
  }
  const SIZE items = m_pItemBar->Fill(m_hMenu);
  // The window was created with no size because the items' extent is known only now. A side bar of
  // 20 and items of 150 by 200 give 176 by 206.
  const SIZE size{m_nSideBarWidth + items.cx + kFrameExtra, items.cy + kFrameExtra};
  RECT desktop{};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  const POINT at = anchor ? PlaceSubmenu(*anchor, size, desktop) : PlaceTopLevelMenu(POINT{x, y}, size, desktop);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
  ::SetWindowPos(m_pItemBar->GetSafeHwnd(), nullptr, m_nSideBarWidth, 0, items.cx, items.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

  if (!submenu) ::SetForegroundWindow(m_pOwner->GetSafeHwnd());
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  ::SetFocus(m_hWnd);
  if (m_nFlags & kMenuOpenedByKeyboard) {
    for (int i = 0; i < m_pItemBar->ItemCount(); ++i) {
      if (m_pItemBar->IsUsable(i)) {
        m_pItemBar->SetHotItem(i);
        break;
      }
    }
  }
  m_pOwner->SendMessage(WM_ENTERMENULOOP, (WPARAM)m_hMenu, (LPARAM)m_hWnd);

  // The menu's own loop: it waits for messages, and hands a WM_QUIT on to the loop outside.
  m_bDone = FALSE;
  MSG msg;
  // While a sub-menu is open this loop stands still inside DispatchMessage; a m_bDone set
  // meanwhile is seen once the sub-menu has returned.
  while (!m_bDone) {
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::WaitMessage();
      continue;
    }
    if (msg.message == WM_QUIT) {
      // Marks the loops of the outer menus as done too, so none of them takes the reposted
      // WM_QUIT.
      CloseChain();
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }

  // The parent must drop its pointer before this object, a local of ShowSubmenu, goes away.
  if (submenu && m_pParentMenu && m_pParentMenu->m_pOpenSubmenu == this) m_pParentMenu->m_pOpenSubmenu = nullptr;
  m_pItemBar.reset();
  CWnd::DestroyWindow();
  return 1;
}

// Only hides the window, as the call may come from one of its own handlers; TrackPopup destroys it
// after the loop.
void CGradientMenu::EndModalLoop() {
  if (CWnd::GetSafeHwnd() != nullptr) ::ShowWindow(m_hWnd, SW_HIDE);
  m_bDone = TRUE;
}

CGradientMenu* CGradientMenu::TopMenu() {
  CGradientMenu* top = this;
  while (top->m_pParentMenu != nullptr) top = top->m_pParentMenu;
  return top;
}

// Works from the innermost menu outwards and leaves this one open.
void CGradientMenu::CloseSubmenus() {
  if (m_pOpenSubmenu == nullptr) return;
  m_pOpenSubmenu->CloseSubmenus();
  m_pOpenSubmenu->EndModalLoop();
}

// Does nothing on a top-level menu. The parent stays open, and its item bar gives up the pressed
// state.
void CGradientMenu::CloseThisSubmenu() {
  if (!(m_nFlags & kMenuIsSubmenu)) return;
  CloseSubmenus();
  EndModalLoop();
  if (m_pParentMenu && m_pParentMenu->m_pItemBar) m_pParentMenu->m_pItemBar->ResetPressed();
}

// Can be called on any menu of the chain, since it climbs to the top before closing downwards.
void CGradientMenu::CloseChain() {
  CGradientMenu* top = TopMenu();
  top->CloseSubmenus();
  top->EndModalLoop();
}

// Looks up through the parents and down through the open sub-menus, this menu included.
BOOL CGradientMenu::IsChainWindow(HWND window) const {
  if (window == nullptr) return FALSE;
  for (const CGradientMenu* menu = this; menu != nullptr; menu = menu->m_pParentMenu)
    if (menu->CWnd::GetSafeHwnd() == window) return TRUE;
  for (const CGradientMenu* menu = m_pOpenSubmenu; menu != nullptr; menu = menu->m_pOpenSubmenu)
    if (menu->CWnd::GetSafeHwnd() == window) return TRUE;
  return FALSE;
}

// Returns only when the sub-menu has closed, which is why the sub-menu can live on the stack.
void CGradientMenu::ShowSubmenu(int index, BOOL byKeyboard) {
  if (!m_pItemBar || !m_pItemBar->IsUsable(index)) return;
  const MenuItemCopy& item = m_pItemBar->Item(index);
  if (item.info.hSubMenu == nullptr) return;
  CloseSubmenus();
  // The side bitmap is not handed down, so a sub-menu's bar shows the gradient with the item's
  // text as its caption.
  CGradientMenu submenu(m_bSideBarInSubmenus ? m_nSideBarWidth : 0, m_bSideBarInSubmenus, nullptr);
  submenu.SetGradient(m_crGradientTop, m_crGradientBottom, WithoutMnemonicMarks(item.text), m_crCaption);
  submenu.Attach(item.info.hSubMenu);
  submenu.m_nFlags = kMenuIsSubmenu | (byKeyboard ? kMenuOpenedByKeyboard : 0);
  submenu.m_pParentMenu = this;
  submenu.m_pOwner = m_pOwner;
  RECT anchor{};
  m_pItemBar->GetItemRect(index, &anchor);
  ::MapWindowPoints(m_pItemBar->GetSafeHwnd(), nullptr, (LPPOINT)&anchor, 2);
  anchor.left -= submenu.m_nSideBarWidth;
  submenu.TrackPopup(anchor.right, anchor.top, m_pOwner, &anchor);
  submenu.Detach();
}

void CGradientMenu::PaintSideBar(HDC dc) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const RECT strip{0, 0, m_nSideBarWidth, client.bottom};
  if (m_nSideBarWidth <= 0) return;
  if (m_hSideBitmap != nullptr) {
    BITMAP info{};
    ::GetObjectW(m_hSideBitmap, sizeof info, &info);
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, m_hSideBitmap);
    if (m_nStretch) {
      ::StretchBlt(dc, 0, 0, strip.right, strip.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    } else if (info.bmWidth > 0 && info.bmHeight > 0) {
      // Tiles the bitmap: a height of 100 in a strip of 250 gives rows at 0, 100 and 200, the last
      // cut off by the window. The test for positive sizes above matters because a step of 0 would
      // never end.
      for (int y = 0; y < strip.bottom; y += info.bmHeight)
        for (int x = 0; x < strip.right; x += info.bmWidth)
          ::BitBlt(dc, x, y, std::min<int>(info.bmWidth, strip.right - x), info.bmHeight, source, 0, 0, SRCCOPY);
    }
    ::SelectObject(source, old);
    ::DeleteDC(source);
    return;
  }
  for (const GradientBand& band : GradientBands(0, strip.bottom, m_crGradientTop, m_crGradientBottom)) {
    HBRUSH brush = ::CreateSolidBrush(band.color);
    RECT r{0, band.y, strip.right, band.y + band.height};
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
  }
  HFONT font = CreateCaptionFont();
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetTextColor(dc, m_crCaption);
  ::SetBkMode(dc, TRANSPARENT);
  RECT text{kCaptionLeft, 0, strip.right, strip.bottom};
  ::DrawTextW(dc, m_strCaption, m_strCaption.GetLength(), &text, DT_SINGLELINE | DT_BOTTOM);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
}

// MFC passes messages here that the message map did not handle.
LRESULT CGradientMenu::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      PaintSideBar(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_NOTIFY: {
      const NMHDR* header = (const NMHDR*)lParam;
      // Only the item bar's notifications are answered here; others take the default path.
      if (!m_pItemBar || header == nullptr || header->hwndFrom != m_pItemBar->GetSafeHwnd()) break;
      if (header->code == NM_CUSTOMDRAW) return m_pItemBar->DrawItem((NMTBCUSTOMDRAW*)lParam);
      return 0;
    }
    case WM_MENU_OPEN_SUBMENU:
      ShowSubmenu((int)wParam, (BOOL)lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
      // Keys belong to the innermost open menu, then to its item bar.
      if (m_pOpenSubmenu != nullptr) return m_pOpenSubmenu->SendMessage(message, wParam, lParam);
      if (m_pItemBar) return m_pItemBar->SendMessage(message, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // Closed from outside: the menus' loops end as with Escape.
      CloseChain();
      return 0;
    case WM_ACTIVATE:
      // lParam names the window being activated. Moving between menus of the chain keeps them
      // open; going anywhere else, or to no known window, closes them all.
      if (LOWORD(wParam) == WA_INACTIVE && !IsChainWindow((HWND)lParam)) CloseChain();
      break;
    case WM_DESTROY:
      // Ends the loop even when something other than TrackPopup destroys the window.
      m_bDone = TRUE;
      if (m_pOwner != nullptr) m_pOwner->SendMessage(WM_EXITMENULOOP, 0, 0);
      // The focus goes back to the parent menu, so that keys work there again.
      if (m_pParentMenu != nullptr && m_pParentMenu->CWnd::GetSafeHwnd() != nullptr)
        ::SetFocus(m_pParentMenu->CWnd::GetSafeHwnd());
      break;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
