/*
 * Shows a menu's items as toolbar buttons, one to a row, and turns mouse and keyboard input into
 * menu actions. Fill copies the items from the menu handle into m_items and returns the size they
 * need; drawing and input then work from that copy, indexed by item position. DefWindowProc
 * answers the input messages itself, so the toolbar's own handling does not run for them. A choice
 * ends in Click, which opens a submenu, or closes the whole chain and posts the command.
 * CreateItemBar must come before Fill, which needs the window.
 */
#include "MenuToolBar.h"

#include <algorithm>

#include "GradientMenu.h"
#include "MenuGeometry.h"
#include "user/menu_metrics.h"

namespace {

constexpr int kItemTextLength = 260;
constexpr int kTextGap = 2;
constexpr int kItemPadding = 6;

int CheckWidth() { return GetSystemMetrics(SM_CXMENUCHECK); }
int CheckHeight() { return GetSystemMetrics(SM_CYMENUCHECK); }

}  // namespace

// A stock font needs no DeleteObject. The menu is held by reference and must outlive the bar.
MenuToolBar::MenuToolBar(CGradientMenu& menu) : m_menu(menu), m_font((HFONT)GetStockObject(DEFAULT_GUI_FONT)) {}

MenuToolBar::~MenuToolBar() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL MenuToolBar::CreateItemBar() {
  // TBSTYLE_CUSTOMERASE makes the toolbar send the erase stage that DrawItem answers. Without
  // WS_VISIBLE the bar starts hidden.
  if (!CreateEx(&m_menu, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_WRAPABLE | TBSTYLE_CUSTOMERASE, WS_CHILD)) return FALSE;
  SetExtendedStyle(GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  SendMessage(WM_SETFONT, (WPARAM)m_font, FALSE);
  return TRUE;
}

SIZE MenuToolBar::Fill(HMENU menu) {
  SetBitmapSize(SIZE{CheckWidth(), CheckHeight()});
  const int count = ::GetMenuItemCount(menu);
  // GetMenuItemCount gives -1 on failure, which leaves the list empty and skips the loops. The
  // vector gets its full size here, so references to its elements hold while buttons are added.
  m_items.assign(count > 0 ? (size_t)count : 0, MenuItemCopy{});
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ oldFont = ::SelectObject(dc, m_font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    MenuItemCopy& item = m_items[(size_t)i];
    WCHAR text[kItemTextLength] = {};
    item.info.cbSize = sizeof item.info;
    item.info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_TYPE;
    item.info.dwTypeData = text;
    item.info.cch = kItemTextLength;
    ::GetMenuItemInfoW(menu, (UINT)i, TRUE, &item.info);
    item.text = text;
    // The pointer led to the local buffer, which ends with this pass of the loop; item.text keeps
    // the copy.
    item.info.dwTypeData = nullptr;
    const bool separator = (item.info.fType & MFT_SEPARATOR) != 0;
    TBBUTTON button{};
    button.iBitmap = -1;
    button.idCommand = (int)item.info.wID;
    // Each item takes a row of its own, enabled or not.
    button.fsState = (BYTE)(TBSTATE_WRAP | ((item.info.fState & MFS_GRAYED) ? 0 : TBSTATE_ENABLED));
    button.fsStyle = (BYTE)(separator ? BTNS_SEP : BTNS_BUTTON);
    // Comes back as lItemlParam in DrawItem, which finds the item by it.
    button.dwData = (DWORD_PTR)i;
    button.iString = separator ? 0 : (INT_PTR)item.text.GetString();
    AddButtons(1, &button);
    if (!separator) {
      SIZE extent{};
      const CString plain = WithoutMnemonicMarks(item.text);
      ::GetTextExtentPoint32W(dc, plain, plain.GetLength(), &extent);
      widest = std::max<int>(widest, extent.cx);
    }
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);
  // Room for the check square, the text and the submenu arrow.
  const int height = std::max<int>(metrics.tmHeight + kItemPadding, CheckHeight() + kItemPadding);
  // With a text height of 13, a 15 x 15 check mark and a widest text of 80, the height is max(19,
  // 21) = 21 and the width 21 + 2 + 80 + 15 + 6 = 124.
  const int width = height + kTextGap + widest + CheckWidth() + kItemPadding;
  SetButtonSize(SIZE{width, height});
  SIZE size{width, 0};
  for (int i = 0; i < count; ++i) {
    RECT r{};
    GetItemRect(i, &r);
    size.cy = std::max<LONG>(size.cy, r.bottom);
  }
  return size;
}

// Takes the negative results of GetHotItem and HitTest as well, so callers can pass them on
// unchecked. Separators and grayed items are not usable.
BOOL MenuToolBar::IsUsable(int index) const {
  if (index < 0 || index >= ItemCount()) return FALSE;
  const MENUITEMINFOW& info = m_items[(size_t)index].info;
  return !(info.fType & MFT_SEPARATOR) && !(info.fState & MFS_GRAYED);
}

// The answers lead from stage to stage: the background is filled here, the paint stage asks for a
// notification per item, and each item is drawn completely, so the toolbar's own drawing is
// skipped.
LRESULT MenuToolBar::DrawItem(NMTBCUSTOMDRAW* draw) {
  NMCUSTOMDRAW& cd = draw->nmcd;
  if (cd.dwDrawStage == CDDS_PREERASE) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(cd.hdc, &client, GetSysColorBrush(COLOR_MENU));
    return CDRF_SKIPDEFAULT;
  }
  if (cd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const int index = (int)cd.lItemlParam;
  if (index < 0 || index >= ItemCount()) return CDRF_SKIPDEFAULT;
  const MenuItemCopy& item = m_items[(size_t)index];
  const bool hot = (cd.uItemState & CDIS_HOT) != 0;
  const bool grayed = (item.info.fState & MFS_GRAYED) != 0;
  const RECT rc = cd.rc;
  HDC dc = cd.hdc;
  if (hot) {
    ::FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    // An item is drawn many times while hot, but the owner hears of it once per change. As with a
    // system menu, the low word is the position for a submenu and the command for a plain item.
    if (index != m_nLastHot) {
      m_nLastHot = index;
      CWnd* owner = m_menu.Owner();
      const WPARAM what = item.info.hSubMenu ? MAKEWPARAM(index, MF_POPUP) : MAKEWPARAM(item.info.wID, item.info.fState);
      if (owner != nullptr) owner->SendMessage(WM_MENUSELECT, what, (LPARAM)m_menu.m_hMenu);
    }
  }
  const COLORREF textColor = GetSysColor(grayed ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);

  // The check square at the left end.
  const int square = rc.bottom - rc.top;
  const bool checked = (item.info.fState & MFS_CHECKED) != 0;
  HBITMAP mark = checked ? item.info.hbmpChecked : item.info.hbmpUnchecked;
  if (checked || mark != nullptr) {
    RECT box{rc.left, rc.top, rc.left + square, rc.bottom};
    ::FillRect(dc, &box, GetSysColorBrush(hot && !grayed ? COLOR_HIGHLIGHT : COLOR_MENU));
    // Centres the mark: a square of 21 and a mark of 15 leave (21 - 15) / 2 = 3 on each side.
    RECT glyph{box.left + (square - CheckWidth()) / 2, box.top + (square - CheckHeight()) / 2, 0, 0};
    glyph.right = glyph.left + CheckWidth();
    glyph.bottom = glyph.top + CheckHeight();
    if (mark != nullptr) {
      HDC source = ::CreateCompatibleDC(dc);
      // The bitmap belongs to the menu item: it is selected out again, but not deleted.
      HGDIOBJ old = ::SelectObject(source, mark);
      ::BitBlt(dc, glyph.left, glyph.top, CheckWidth(), CheckHeight(), source, 0, 0, SRCCOPY);
      ::SelectObject(source, old);
      ::DeleteDC(source);
    } else {
      // The mark is a black-on-white mask: the text colour where it is black.
      HDC maskDc = ::CreateCompatibleDC(dc);
      HBITMAP maskBitmap = ::CreateBitmap(CheckWidth(), CheckHeight(), 1, 1, nullptr);
      HGDIOBJ oldMask = ::SelectObject(maskDc, maskBitmap);
      RECT whole{0, 0, CheckWidth(), CheckHeight()};
      ::DrawFrameControl(maskDc, &whole, DFC_MENU, DFCS_MENUCHECK);
      for (int y = 0; y < CheckHeight(); ++y)
        for (int x = 0; x < CheckWidth(); ++x)
          if ((::GetPixel(maskDc, x, y) & 0xFFFFFF) == 0) ::SetPixel(dc, glyph.left + x, glyph.top + y, textColor);
      ::SelectObject(maskDc, oldMask);
      ::DeleteObject(maskBitmap);
      ::DeleteDC(maskDc);
    }
  }

  // The text after the square, engraved when grey.
  RECT text{rc.left + square + kTextGap, rc.top, rc.right, rc.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(dc, m_font);
  // Without DT_NOPREFIX, DrawTextW takes "&" as the mark to underline the next character, so it
  // gets the text with its marks, unlike the measuring in Fill.
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
  if (grayed && !hot) {
    // The light copy lies one pixel right and down and must be drawn first, so that the grey text
    // covers it.
    RECT engraved = text;
    ::OffsetRect(&engraved, 1, 1);
    ::SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawTextW(dc, item.text, item.text.GetLength(), &engraved, format);
  }
  ::SetTextColor(dc, textColor);
  ::DrawTextW(dc, item.text, item.text.GetLength(), &text, format);
  ::SelectObject(dc, oldFont);

  // A submenu's arrow: a filled triangle near the right end.
  if (item.info.hSubMenu != nullptr) {
    // For a check width of 15 the arrow is 11 tall, its tip lies 4 from the right end, and its
    // corners are 5 left of the tip and 5 above and below the middle.
    const int tall = CheckWidth() * 3 / 4;
    const int right = rc.right - CheckWidth() * 3 / 10;
    const int middle = (rc.top + rc.bottom) / 2;
    const POINT triangle[] = {{right - tall / 2, middle - tall / 2}, {right, middle}, {right - tall / 2, middle + tall / 2}};
    HBRUSH brush = ::CreateSolidBrush(textColor);
    HPEN pen = ::CreatePen(PS_SOLID, 1, textColor);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Polygon(dc, triangle, 3);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
  }
  return CDRF_SKIPDEFAULT;
}

void MenuToolBar::Click(int index, BOOL byKeyboard) {
  if (!IsUsable(index)) return;
  const MenuItemCopy& item = m_items[(size_t)index];
  if (item.info.hSubMenu != nullptr) {
    m_menu.SendMessage(WM_MENU_OPEN_SUBMENU, (WPARAM)index, byKeyboard);
    return;
  }
  // Command and owner are read before CloseChain, so that nothing after it depends on the menu.
  // The command is posted, not sent, and so is handled from the message queue, not inside this
  // call.
  const UINT command = item.info.wID;
  CWnd* owner = m_menu.Owner();
  m_menu.CloseChain();
  if (owner != nullptr) owner->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void MenuToolBar::OnItemMouseMove(POINT point) {
  // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for example when a window
  // appears under it. Without this test that could take the hot item away from the keyboard.
  if (point.x == m_mousePoint.x && point.y == m_mousePoint.y) return;
  m_mousePoint = point;
  const int index = HitTest(&point);
  if (!IsUsable(index) || index == m_nMouseItem) return;
  m_nMouseItem = index;
  SetHotItem(index);
  // A hover request ends with its first WM_MOUSEHOVER, so each newly entered item asks again.
  TRACKMOUSEEVENT track{sizeof track, TME_HOVER, m_hWnd, HOVER_DEFAULT};
  ::TrackMouseEvent(&track);
}

void MenuToolBar::MoveHot(int step) {
  const int count = ItemCount();
  if (count == 0) return;
  int index = GetHotItem();
  for (int tries = 0; tries < count; ++tries) {
    // Adding count keeps the remainder from going negative: of 4 items, 0 going up gives (0 - 1 +
    // 4) % 4 = 3. With no hot item, down starts at the first and up at the last. The count of
    // tries ends the search when no item is usable.
    index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
    if (IsUsable(index)) {
      SetHotItem(index);
      return;
    }
  }
}

void MenuToolBar::OnKey(UINT key) {
  switch (key) {
    case VK_RETURN: Click(GetHotItem(), TRUE); return;
    case VK_RIGHT: {
      const int hot = GetHotItem();
      // Tested here because Click would run the command of a plain item.
      if (IsUsable(hot) && m_items[(size_t)hot].info.hSubMenu != nullptr) Click(hot, TRUE);
      return;
    }
    case VK_ESCAPE: m_menu.CloseChain(); return;
    case VK_LEFT: m_menu.CloseThisSubmenu(); return;
    case VK_DOWN: MoveHot(1); return;
    case VK_UP: MoveHot(-1); return;
  }
}

void MenuToolBar::OnMnemonic(WCHAR key) {
  std::vector<CString> texts;
  for (const MenuItemCopy& item : m_items) texts.push_back(item.text);
  std::vector<int> matches = MnemonicMatches(texts, key);
  matches.erase(std::remove_if(matches.begin(), matches.end(), [&](int i) { return !IsUsable(i); }), matches.end());
  if (matches.empty()) {
    CWnd* owner = m_menu.Owner();
    const LRESULT answer =
        owner ? owner->SendMessage(WM_MENUCHAR, MAKEWPARAM(key, MF_POPUP), (LPARAM)m_menu.m_hMenu) : 0;
    // The owner can have the menu closed by its answer; other answers change nothing.
    if (HIWORD(answer) == MNC_CLOSE) m_menu.CloseChain();
    return;
  }
  if (matches.size() == 1) {
    SetHotItem(matches[0]);
    Click(matches[0], TRUE);
    return;
  }
  const int hot = GetHotItem();
  // The matches are ascending, as upper_bound needs. With matches 1, 4 and 6, hot item 4 leads to
  // 6, and 6 wraps to 1; with no hot item (-1) it is 1.
  const auto next = std::upper_bound(matches.begin(), matches.end(), hot);
  SetHotItem(next == matches.end() ? matches[0] : *next);
}

LRESULT MenuToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // The casts to short keep the sign: a low word of 0xFFFB is -5, not 65531.
      OnItemMouseMove(POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
      return 0;
    case WM_MOUSEHOVER: {
      const int hot = GetHotItem();
      if (IsUsable(hot) && m_items[(size_t)hot].info.hSubMenu != nullptr) Click(hot, FALSE);
      else m_menu.CloseSubmenus();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT point{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      const int index = HitTest(&point);
      // A double click arrives as a press and then WM_LBUTTONDBLCLK on the same item; the second
      // is dropped, so the item runs once.
      if (!IsUsable(index) || index == m_nPressed) return 0;
      m_nPressed = index;
      SetHotItem(index);
      m_menu.CloseSubmenus();
      // Posted, so that this handler returns before Click runs, which may open a submenu with a
      // message loop of its own.
      PostMessage(WM_MENU_CLICK, (WPARAM)index, 0);
      return 0;
    }
    case WM_LBUTTONUP:
      return 0;
    case WM_MENU_CLICK:
      Click((int)wParam, FALSE);
      return 0;
    case WM_KEYDOWN:
      OnKey((UINT)wParam);
      return 0;
    case WM_CHAR:
      // Return and Escape also arrive as characters below 0x20; OnKey has already dealt with them.
      if (wParam >= 0x20) OnMnemonic((WCHAR)wParam);
      return 0;
    case WM_SYSKEYDOWN:
      m_menu.CloseChain();
      return 0;
  }
  return CToolBar::DefWindowProc(message, wParam, lParam);
}
