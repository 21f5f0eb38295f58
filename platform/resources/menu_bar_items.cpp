// The items of a window's menu bar: laid out left to right in the menu font,
// drawn with their mnemonics (grey when disabled, highlighted while the
// keyboard is on one), and a press on one opens its submenu under it (or
// chooses it, for an item without one).
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "display/display_backend.h"
#include "gdi/gdi.h"
#include "resources/menu_bar_layout.h"
#include "resources/menus.h"
#include "resources/popup_menu_window.h"
#include "user/control_paint.h"
#include "user/menu_bar.h"
#include "user/user.h"

using namespace pelko::resources;

namespace {

constexpr int kItemPadding = 6;  // left and right of each label

std::mutex& HotLock() {
  static std::mutex lock;
  return lock;
}

// The windows whose bar the keyboard is on, with the item it is on.
std::map<HWND, int>& HotItems() {
  static std::map<HWND, int> items;
  return items;
}

int HotOf(HWND window) {
  std::lock_guard<std::mutex> hold(HotLock());
  const auto found = HotItems().find(window);
  return found == HotItems().end() ? -1 : found->second;
}

}  // namespace

namespace pelko::resources {

std::u16string MenuBarLabel(HMENU menu, int position) {
  WCHAR text[256] = {};
  GetMenuStringW(menu, (UINT)position, text, 256, MF_BYPOSITION);
  std::u16string label = text;
  const size_t tab = label.find(u'\t');
  return tab == std::u16string::npos ? label : label.substr(0, tab);
}

std::vector<RECT> MenuBarItemRects(HMENU menu, const RECT& bar) {
  std::vector<RECT> rects;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, pelko::user::DefaultControlFont());
  int x = bar.left;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    RECT text{0, 0, 0, 0};
    const std::u16string label = MenuBarLabel(menu, i);
    DrawTextW(dc, label.c_str(), (int)label.size(), &text, DT_CALCRECT | DT_SINGLELINE);
    const int width = text.right - text.left + 2 * kItemPadding;
    rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return rects;
}

void SetMenuBarHot(HWND window, int position) {
  {
    std::lock_guard<std::mutex> hold(HotLock());
    if (position < 0) HotItems().erase(window);
    else HotItems()[window] = position;
  }
  DrawMenuBar(window);
}

}  // namespace pelko::resources

namespace {

void Draw(HWND window, HMENU menu, HDC dc, const RECT& bar) {
  const std::vector<RECT> rects = MenuBarItemRects(menu, bar);
  const int hot = HotOf(window);
  HGDIOBJ oldFont = SelectObject(dc, pelko::user::DefaultControlFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < rects.size(); ++i) {
    const bool enabled = !(GetMenuState(menu, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    const bool highlighted = (int)i == hot;
    if (highlighted) FillRect(dc, &rects[i], GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(highlighted && enabled ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    pelko::user::DrawControlText(dc, MenuBarLabel(menu, (int)i).c_str(), rects[i],
                                 DT_SINGLELINE | DT_VCENTER | DT_CENTER, enabled);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void Track(HWND window, HMENU menu, const RECT& bar, POINT screen) {
  const std::vector<RECT> rects = MenuBarItemRects(menu, bar);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!PtInRect(&rects[i], screen)) continue;
    if (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return;
    if (HMENU sub = GetSubMenu(menu, (int)i)) {
      // A person's click runs the bar, whose pointer may go on to the other
      // items; a test's chosen command closes the menu at once.
      if (PelkoDisplayIsInteractive() && !PelkoMenuChoiceScripted())
        RunMenuBarFromClick(window, menu, bar, (int)i);
      else
        TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, rects[i].left, rects[i].bottom, 0, window,
                       nullptr);
    } else {
      PostMessageW(window, WM_COMMAND, GetMenuItemID(menu, (int)i), 0);
    }
    return;
  }
}

HMENU Load(HINSTANCE instance, LPCWSTR name) { return LoadMenuW(instance, name); }

[[maybe_unused]] const bool g_hooks = [] {
  PelkoSetMenuBarHooks(PelkoMenuBarHooks{&Load, &IsMenu, &DestroyMenu, &Draw, &Track, &RunMenuBarKeys});
  return true;
}();

}  // namespace
