// The keyboard on a menu bar: F10 or Alt alone puts it on the first item,
// Left and Right move along the bar (wrapping), Down, Up or Enter open the
// item's menu, a mnemonic opens its item, Esc, Alt or F10 leave. In an open
// menu Left on its top level and Right on an item without a submenu go to
// the neighbouring item's menu, Esc goes back to the bar. Once a menu was
// open, the pointer moving onto another item of the bar goes there and opens
// its menu, as a click on an item starts it. A click anywhere leaves the bar
// and is then handled as usual.
#include <algorithm>
#include <vector>

#include "gdi/rectangles.h"
#include "resources/menu_bar_layout.h"
#include "resources/menus.h"
#include "resources/popup_menu_window.h"
#include "user/input.h"
#include "user/messages.h"
#include "user/user.h"

namespace pelko::resources {
namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The first item whose label marks this character with '&'; -1 for none.
int ItemWithMnemonic(HMENU menu, WCHAR c) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const std::u16string label = MenuBarLabel(menu, i);
    for (size_t at = 0; at + 1 < label.size(); ++at) {
      if (label[at] != u'&') continue;
      if (label[at + 1] != u'&') {
        if (Upper(label[at + 1]) == Upper(c)) return i;
        break;
      }
      ++at;  // "&&" is a plain '&'
    }
  }
  return -1;
}

bool Enabled(HMENU menu, int position) {
  return !(GetMenuState(menu, (UINT)position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
}

bool IsClick(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN;
}

class MenuBarRun {
 public:
  MenuBarRun(HWND window, HMENU menu, const RECT& bar)
      : m_window(window), m_menu(menu), m_count(GetMenuItemCount(menu)), m_rects(MenuBarItemRects(menu, bar)) {}

  // The keyboard takes the bar: on its first item, or opening the item with the mnemonic.
  void RunForKeys(WCHAR mnemonic) {
    if (m_count <= 0) return;
    if (mnemonic == 0) return Run(false);
    m_hot = ItemWithMnemonic(m_menu, mnemonic);
    if (m_hot >= 0) Run(true);  // Alt with a key no item has: nothing
  }

  // A click opened an item's menu.
  void RunFromClick(int item) {
    m_hot = item;
    m_sliding = true;
    m_selectFirst = false;
    Run(true);
  }

 private:
  void Run(bool open) {
    SendMessageW(m_window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(m_window, WM_INITMENU, reinterpret_cast<WPARAM>(m_menu), 0);
    SetMenuBarHot(m_window, m_hot);
    MSG pending{};
    bool replay = false;
    while (IsWindow(m_window)) {
      if (open) {
        open = false;
        if (OpenHot(true)) break;
        continue;
      }
      if (m_arrived) {
        // Arrived from a neighbour's menu: an item with a menu opens it, others wait for a key.
        m_arrived = false;
        if (GetSubMenu(m_menu, m_hot) && OpenHot(false)) break;
        continue;
      }
      if (!GetMessageW(&pending, nullptr, 0, 0)) {
        PostQuitMessage((int)pending.wParam);  // for the loop outside
        break;
      }
      if (IsClick(pending.message)) {
        replay = true;
        break;
      }
      if (pending.message == WM_MOUSEMOVE || pending.message == WM_NCMOUSEMOVE) {
        // Sliding along the bar after a menu was open: the item under the pointer opens.
        const int over = ItemAt(pending.pt);
        if (m_sliding && over >= 0 && over != m_hot) {
          SetMenuBarHot(m_window, m_hot = over);
          m_arrived = true;
        }
        continue;
      }
      if (pending.message == WM_KEYDOWN || pending.message == WM_SYSKEYDOWN) {
        if (BarKey((UINT)pending.wParam, open)) break;
      } else if (pending.message == WM_KEYUP || pending.message == WM_SYSKEYUP) {
        // Alt and F10 leave as they are let go, so that letting go does not take the bar again.
        if (m_leaveKey != 0 && pending.wParam == m_leaveKey) break;
      } else if (pending.message == WM_CHAR || pending.message == WM_SYSCHAR) {
        // taken by the bar
      } else {
        TranslateMessage(&pending);
        DispatchMessageW(&pending);
      }
    }
    SetMenuBarHot(m_window, -1);
    if (IsWindow(m_window)) SendMessageW(m_window, WM_EXITMENULOOP, FALSE, 0);
    if (replay) DispatchMessageW(&pending);
  }

  void Move(int step) { SetMenuBarHot(m_window, m_hot = (m_hot + step + m_count) % m_count); }

  int ItemAt(POINT screen) const {
    for (size_t i = 0; i < m_rects.size(); ++i)
      if (PtInRect(&m_rects[i], screen)) return (int)i;
    return -1;
  }

  // A key while the bar has no menu open; true when it leaves the bar.
  bool BarKey(UINT key, bool& open) {
    switch (key) {
      case VK_LEFT: Move(-1); return false;
      case VK_RIGHT: Move(+1); return false;
      case VK_DOWN:
      case VK_UP:
      case VK_RETURN: open = true; return false;
      case VK_ESCAPE: return true;
      case VK_MENU:
      case VK_F10: m_leaveKey = key; return false;
    }
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
      const int found = ItemWithMnemonic(m_menu, (WCHAR)key);
      if (found >= 0) {
        SetMenuBarHot(m_window, m_hot = found);
        open = true;
      }
    }
    return false;
  }

  // Opens the hot item's menu, or with `choose` chooses an item without one;
  // true when the bar is done. A neighbour's menu may be next.
  bool OpenHot(bool choose) {
    if (!Enabled(m_menu, m_hot)) return false;
    HMENU sub = GetSubMenu(m_menu, m_hot);
    if (sub == nullptr) {
      if (!choose) return false;
      PostMessageW(m_window, WM_COMMAND, GetMenuItemID(m_menu, m_hot), 0);
      return true;
    }
    SendMessageW(m_window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), m_hot);
    const RECT& item = m_rects[(size_t)m_hot];
    const PelkoBarPopupEnd end = PelkoRunMenuBarPopup(sub, item.left, item.bottom, m_window, m_rects, m_hot, m_selectFirst);
    if (IsWindow(m_window)) SendMessageW(m_window, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(sub), 0);
    m_sliding = end.key != VK_ESCAPE;  // back on the bar by Esc, the pointer opens nothing
    if (end.chosen != 0) {
      PostMessageW(m_window, WM_COMMAND, end.chosen, 0);
      return true;
    }
    if (end.key == VK_LEFT || end.key == VK_RIGHT) {
      Move(end.key == VK_LEFT ? -1 : +1);
      m_arrived = true;
      m_selectFirst = true;
      return false;
    }
    if (end.barItem >= 0) {
      SetMenuBarHot(m_window, m_hot = end.barItem);
      m_arrived = true;
      m_selectFirst = false;  // the pointer, not the keys, brought it there
      return false;
    }
    if (end.key == VK_MENU || end.key == VK_F10) m_leaveKey = end.key;
    return end.key != VK_ESCAPE && m_leaveKey == 0;
  }

  HWND m_window;
  HMENU m_menu;
  int m_count;
  std::vector<RECT> m_rects;
  int m_hot = 0;
  UINT m_leaveKey = 0;  // Alt or F10 went down: the bar is left as it comes up
  bool m_arrived = false;  // the hot item was reached from a neighbour's open menu
  bool m_sliding = false;  // a menu was open: the pointer may move along the bar
  bool m_selectFirst = true;  // the next menu opens on its first item (keys opened it)
};

}  // namespace

void RunMenuBarKeys(HWND window, HMENU menu, const RECT& bar, WCHAR mnemonic) {
  MenuBarRun(window, menu, bar).RunForKeys(mnemonic);
}

void RunMenuBarFromClick(HWND window, HMENU menu, const RECT& bar, int item) {
  MenuBarRun(window, menu, bar).RunFromClick(item);
}

}  // namespace pelko::resources
