// The items of a window's menu bar: laid out left to right in the menu font,
// drawn with their mnemonics (grey when disabled), and a press on one opens
// its submenu under it (or chooses it, for an item without one).
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "resources/menus.h"
#include "user/control_paint.h"
#include "user/menu_bar.h"
#include "user/user.h"

namespace {

constexpr int kItemPadding = 6;  // left and right of each label

std::u16string LabelOf(HMENU menu, int position) {
  WCHAR text[256] = {};
  GetMenuStringW(menu, (UINT)position, text, 256, MF_BYPOSITION);
  std::u16string label = text;
  const size_t tab = label.find(u'\t');
  return tab == std::u16string::npos ? label : label.substr(0, tab);
}

// Each item's rectangle within the bar, left to right.
std::vector<RECT> ItemRects(HMENU menu, const RECT& bar) {
  std::vector<RECT> rects;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, pelko::user::DefaultControlFont());
  int x = bar.left;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    RECT text{0, 0, 0, 0};
    const std::u16string label = LabelOf(menu, i);
    DrawTextW(dc, label.c_str(), (int)label.size(), &text, DT_CALCRECT | DT_SINGLELINE);
    const int width = text.right - text.left + 2 * kItemPadding;
    rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
    x += width;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return rects;
}

void Draw(HWND, HMENU menu, HDC dc, const RECT& bar) {
  const std::vector<RECT> rects = ItemRects(menu, bar);
  HGDIOBJ oldFont = SelectObject(dc, pelko::user::DefaultControlFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < rects.size(); ++i) {
    const bool enabled = !(GetMenuState(menu, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    pelko::user::DrawControlText(dc, LabelOf(menu, (int)i).c_str(), rects[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                                 enabled);
  }
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void Track(HWND window, HMENU menu, const RECT& bar, POINT screen) {
  const std::vector<RECT> rects = ItemRects(menu, bar);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (!PtInRect(&rects[i], screen)) continue;
    if (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return;
    if (HMENU sub = GetSubMenu(menu, (int)i)) {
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
  PelkoSetMenuBarHooks(PelkoMenuBarHooks{&Load, &IsMenu, &DestroyMenu, &Draw, &Track});
  return true;
}();

}  // namespace
