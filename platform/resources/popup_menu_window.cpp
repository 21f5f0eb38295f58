#include "resources/popup_menu_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gdi/frame_controls.h"
#include "gdi/gdi.h"
#include "resources/menu_objects.h"
#include "user/control_paint.h"
#include "user/input.h"
#include "user/input_state.h"
#include "user/messages.h"
#include "user/monitors.h"
#include "user/user.h"
#include "user/window.h"

using namespace pelko::resources;

namespace {

constexpr WCHAR kClassName[] = u"#32768";  // the class Windows gives its menus
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckColumn = 22;   // left of the text: the check mark
constexpr int kArrowColumn = 18;   // right of the text: the submenu arrow
constexpr int kAcceleratorGap = 24;
constexpr int kBorder = 3;

struct Level {
  HMENU menu = nullptr;
  std::vector<MenuItem> items;
  std::vector<RECT> rects;  // client coordinates
  HWND window = nullptr;
  int hot = -1;
};

bool IsSeparator(const MenuItem& item) { return (item.type & MFT_SEPARATOR) != 0; }
bool IsEnabled(const MenuItem& item) { return !(item.state & (MF_GRAYED | MF_DISABLED)); }

std::u16string LabelOf(const MenuItem& item) { return item.text.substr(0, item.text.find(u'\t')); }
std::u16string AcceleratorOf(const MenuItem& item) {
  const size_t tab = item.text.find(u'\t');
  return tab == std::u16string::npos ? u"" : item.text.substr(tab + 1);
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The character after a single '&' of the label, upper-cased; 0 without one.
char16_t MnemonicOf(const MenuItem& item) {
  const std::u16string label = LabelOf(item);
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != u'&') continue;
    if (label[i + 1] != u'&') return Upper(label[i + 1]);
    ++i;
  }
  return 0;
}

HFONT MenuFont() { return pelko::user::DefaultControlFont(); }

SIZE TextSize(HDC dc, const std::u16string& text) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), (int)text.size(), &r, DT_CALCRECT | DT_SINGLELINE);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Lays the items out; answers the window's size.
SIZE Layout(Level& level) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  int labelWidth = 0, acceleratorWidth = 0;
  for (const MenuItem& item : level.items) {
    if (IsSeparator(item)) continue;
    labelWidth = std::max<int>(labelWidth, TextSize(dc, LabelOf(item)).cx);
    const std::u16string accelerator = AcceleratorOf(item);
    if (!accelerator.empty()) acceleratorWidth = std::max<int>(acceleratorWidth, TextSize(dc, accelerator).cx);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int width = kBorder + kCheckColumn + labelWidth + (acceleratorWidth ? kAcceleratorGap + acceleratorWidth : 0) +
                    kArrowColumn + kBorder;
  int y = kBorder;
  level.rects.clear();
  for (const MenuItem& item : level.items) {
    const int height = IsSeparator(item) ? kSeparatorHeight : kItemHeight;
    level.rects.push_back(RECT{kBorder, y, width - kBorder, y + height});
    y += height;
  }
  return SIZE{width, y + kBorder};
}

void Paint(const Level& level, HDC dc) {
  RECT client{};
  GetClientRect(level.window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  pelko::user::DrawControlEdge(dc, client, pelko::user::Edge::Raised);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < level.items.size(); ++i) {
    const MenuItem& item = level.items[i];
    RECT r = level.rects[i];
    if (IsSeparator(item)) {
      const int middle = (r.top + r.bottom) / 2;
      const RECT shadow{r.left + 1, middle - 1, r.right - 1, middle}, light{r.left + 1, middle, r.right - 1, middle + 1};
      FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
      FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      continue;
    }
    const bool hot = (int)i == level.hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    const COLORREF text = !IsEnabled(item) ? GetSysColor(COLOR_GRAYTEXT)
                          : hot            ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, text);
    if (item.state & MF_CHECKED) {
      const int size = 13;
      RECT mark{r.left + (kCheckColumn - size) / 2, r.top + (kItemHeight - size) / 2, 0, 0};
      mark.right = mark.left + size;
      mark.bottom = mark.top + size;
      // The check image is black on white: keep only its black through the text colour.
      HDC maskDc = CreateCompatibleDC(dc);
      HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
      HGDIOBJ oldMask = SelectObject(maskDc, mask);
      RECT all{0, 0, size, size};
      DrawFrameControl(maskDc, &all, DFC_MENU, (item.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if (GetPixel(maskDc, x, y) == RGB(0, 0, 0)) SetPixel(dc, mark.left + x, mark.top + y, text);
      SelectObject(maskDc, oldMask);
      DeleteObject(mask);
      DeleteDC(maskDc);
    }
    RECT label{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    const std::u16string labelText = LabelOf(item);
    DrawTextW(dc, labelText.c_str(), (int)labelText.size(), &label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    const std::u16string accelerator = AcceleratorOf(item);
    if (!accelerator.empty())
      DrawTextW(dc, accelerator.c_str(), (int)accelerator.size(), &label,
                DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item.submenu) {
      const int cx = r.right - kArrowColumn / 2, cy = (r.top + r.bottom) / 2;
      for (int dx = 0; dx < 4; ++dx)  // a small solid triangle pointing right
        for (int dy = -3 + dx; dy <= 3 - dx; ++dy) SetPixel(dc, cx - 2 + dx, cy + dy, text);
    }
  }
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (const auto* level = reinterpret_cast<const Level*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) Paint(*level, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterMenuClass() {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = MenuWindowProc;
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// The popup's place, as the platform's TrackPopupMenu puts it, its top-left
// corner at the point:
// - it stays on the point's monitor, within its work area when the point
//   lies in it, else within the whole monitor;
// - a menu that would cross the right edge opens to the left of the point,
//   one that would cross the bottom opens above it, so that the pointer does
//   not rest on an item the person has not gone to;
// - a submenu that does not fit to the right opens to the left of its parent
//   (`avoid`), and one that does not fit below moves up;
// - what still sticks out is moved in.
POINT Place(POINT at, SIZE size, const RECT* avoid) {
  MONITORINFO info{sizeof info};
  GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info);
  const RECT area = PtInRect(&info.rcWork, at) ? info.rcWork : info.rcMonitor;
  if (at.x + size.cx > area.right) at.x = (avoid ? avoid->left : at.x) - size.cx;
  if (at.y + size.cy > area.bottom) at.y = avoid ? area.bottom - size.cy : at.y - size.cy;
  at.x = std::max<LONG>(area.left, std::min<LONG>(at.x, area.right - size.cx));
  at.y = std::max<LONG>(area.top, std::min<LONG>(at.y, area.bottom - size.cy));
  return at;
}

class PopupMenuRun;

// The menus tracked on this thread, the innermost last.
thread_local std::vector<PopupMenuRun*> t_runs;

class PopupMenuRun {
 public:
  PopupMenuRun(HWND owner, bool notify, UINT flags) : m_owner(owner), m_notify(notify), m_flags(flags) {
    t_runs.push_back(this);
  }
  // A menu of a menu bar: `barItems` on the screen, this menu's at `barItem`.
  PopupMenuRun(HWND owner, const std::vector<RECT>& barItems, int barItem)
      : m_owner(owner),
        m_notify(true),
        m_flags(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON),
        m_fromBar(true),
        m_barItems(barItems),
        m_barItem(barItem) {
    t_runs.push_back(this);
  }
  ~PopupMenuRun() {
    while (!m_levels.empty()) CloseDeepest();
    t_runs.erase(std::find(t_runs.begin(), t_runs.end(), this));
  }
  PopupMenuRun(const PopupMenuRun&) = delete;
  PopupMenuRun& operator=(const PopupMenuRun&) = delete;

  HWND Owner() const { return m_owner; }
  // Closes the menu without a choice, as Esc on its top level would. Its
  // windows go at once, as the platform's do: the loop sees the end only
  // after the message it is handling, which may run a modal window's loop.
  void End() {
    m_done = true;
    for (const std::unique_ptr<Level>& level : m_levels) ShowWindow(level->window, SW_HIDE);
    // Ended from a message sent to the thread, the loop waits for a posted one.
    if (!m_levels.empty()) PostMessageW(m_levels[0]->window, WM_NULL, 0, 0);
  }

  // Runs the menu; `selectFirst` when the keyboard opened it.
  UINT Run(HMENU menu, POINT at, bool selectFirst = false) {
    if (!Open(menu, at, nullptr)) return 0;
    if (selectFirst) Step(0, +1);
    PelkoSetMenuCapture(m_levels[0]->window);
    MSG msg;
    while (!m_done) {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage((int)msg.wParam);  // for the loop outside
        break;
      }
      if (!IsWindow(m_owner)) break;
      if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        Mouse(msg);
      } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        Key((UINT)msg.wParam);
      } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
                 msg.message == WM_SYSCHAR) {
        // taken by the menu
      } else {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      // The menu's window went (hidden or destroyed), or another menu took the mouse.
      if (GetCapture() != m_levels[0]->window && !m_done) break;
    }
    if (GetCapture() == m_levels[0]->window) PelkoReleaseMenuCapture();
    return m_chosen;
  }

  // What ended a run from a menu bar without a choice: a key, or the
  // pointer onto another of the bar's items.
  UINT EndKey() const { return m_endKey; }
  int BarItemReached() const { return m_barItemReached; }

 private:
  bool Open(HMENU menu, POINT at, const RECT* avoid) {
    if (m_notify && !m_levels.empty())
      SendMessageW(m_owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), m_levels.back()->hot);
    auto level = std::make_unique<Level>();
    level->menu = menu;
    {
      std::lock_guard<std::recursive_mutex> hold(MenuLock());
      Menu* m = FindMenu(menu);
      if (m == nullptr) return false;
      level->items = m->items;
    }
    if (level->items.empty()) return false;
    const SIZE size = Layout(*level);
    const POINT place = Place(at, size, avoid);
    RegisterMenuClass();
    level->window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, u"", WS_POPUP, place.x, place.y,
                                    size.cx, size.cy, m_owner, nullptr, nullptr, nullptr);
    if (level->window == nullptr) return false;
    SetWindowLongPtrW(level->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(level.get()));
    ShowWindow(level->window, SW_SHOWNOACTIVATE);
    UpdateWindow(level->window);
    m_levels.push_back(std::move(level));
    return true;
  }

  void CloseDeepest() {
    std::unique_ptr<Level> level = std::move(m_levels.back());
    m_levels.pop_back();
    const bool wasCapturing = GetCapture() == level->window;
    DestroyWindow(level->window);
    if (m_notify && !m_levels.empty())
      SendMessageW(m_owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level->menu), 0);
    if (wasCapturing && !m_levels.empty()) PelkoSetMenuCapture(m_levels[0]->window);
  }

  void SetHot(size_t depth, int index) {
    Level& level = *m_levels[depth];
    if (level.hot == index) return;
    level.hot = index;
    InvalidateRect(level.window, nullptr, TRUE);
    UpdateWindow(level.window);
  }

  bool HasSubmenu(const Level& level) const {
    return level.hot >= 0 && level.items[level.hot].submenu && IsEnabled(level.items[level.hot]);
  }

  // Opens the hot item's submenu beside it, closing deeper levels first.
  void OpenSubmenu(size_t depth, bool selectFirst) {
    while (m_levels.size() > depth + 1) CloseDeepest();
    Level& level = *m_levels[depth];
    if (!HasSubmenu(level)) return;
    RECT item = level.rects[level.hot];
    MapWindowPoints(level.window, nullptr, reinterpret_cast<POINT*>(&item), 2);
    RECT window{};
    GetWindowRect(level.window, &window);
    RECT avoid{window.left, item.top, window.right, item.bottom};
    if (Open(level.items[level.hot].submenu, POINT{window.right - kBorder, item.top - kBorder}, &avoid) && selectFirst)
      Step(m_levels.size() - 1, +1);
  }

  void Choose(const MenuItem& item) {
    if (!IsEnabled(item) || IsSeparator(item) || item.submenu) return;
    m_chosen = item.id;
    m_done = true;
  }

  // The deepest level under a screen point, and the item there (-1 none).
  bool Hit(POINT screen, size_t& depth, int& index) const {
    for (size_t d = m_levels.size(); d-- > 0;) {
      RECT window{};
      GetWindowRect(m_levels[d]->window, &window);
      if (!PtInRect(&window, screen)) continue;
      depth = d;
      index = -1;
      const POINT client{screen.x - window.left, screen.y - window.top};
      for (size_t i = 0; i < m_levels[d]->rects.size(); ++i)
        if (PtInRect(&m_levels[d]->rects[i], client) && !IsSeparator(m_levels[d]->items[i])) index = (int)i;
      return true;
    }
    return false;
  }

  void Mouse(const MSG& msg) {
    POINT screen{(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
    ClientToScreen(msg.hwnd, &screen);
    size_t depth = 0;
    int index = -1;
    const bool inside = Hit(screen, depth, index);
    switch (msg.message) {
      case WM_MOUSEMOVE:
        if (!inside && m_fromBar) {
          // Onto another item of the bar: that item's menu is next.
          for (size_t i = 0; i < m_barItems.size(); ++i)
            if ((int)i != m_barItem && PtInRect(&m_barItems[i], screen)) {
              m_barItemReached = (int)i;
              m_done = true;
            }
          return;
        }
        if (!inside || index < 0) return;
        SetHot(depth, index);
        if (m_levels[depth]->items[index].submenu)
          OpenSubmenu(depth, false);
        else
          while (m_levels.size() > depth + 1) CloseDeepest();
        return;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        if (!inside) m_done = true;  // a click elsewhere closes the menu
        return;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (msg.message == WM_RBUTTONUP && !(m_flags & TPM_RIGHTBUTTON)) return;
        if (inside && index >= 0) Choose(m_levels[depth]->items[index]);
        return;
    }
  }

  // Moves the hot item of a level to the next item that is not a separator.
  void Step(size_t depth, int direction) {
    const Level& level = *m_levels[depth];
    const int count = (int)level.items.size();
    int index = level.hot;
    for (int tries = 0; tries < count; ++tries) {
      index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
      if (!IsSeparator(level.items[index])) {
        SetHot(depth, index);
        return;
      }
    }
  }

  // Ends a run from a menu bar, which goes on by the key.
  void EndForBar(UINT key) {
    m_endKey = key;
    m_done = true;
  }

  void Key(UINT key) {
    const size_t depth = m_levels.size() - 1;
    Level& level = *m_levels[depth];
    if (m_fromBar) {
      const bool top = depth == 0;
      if ((key == VK_LEFT && top) || (key == VK_RIGHT && !HasSubmenu(level)) || (key == VK_ESCAPE && top)) {
        EndForBar(key);
        return;
      }
      if (key == VK_MENU || key == VK_F10) {
        EndForBar(key);
        return;
      }
    }
    switch (key) {
      case VK_DOWN:
        Step(depth, +1);
        return;
      case VK_UP:
        Step(depth, -1);
        return;
      case VK_RIGHT:
        OpenSubmenu(depth, true);
        return;
      case VK_LEFT:
      case VK_ESCAPE:
        if (depth > 0)
          CloseDeepest();
        else if (key == VK_ESCAPE)
          m_done = true;
        return;
      case VK_RETURN:
        if (level.hot < 0) return;
        if (level.items[level.hot].submenu)
          OpenSubmenu(depth, true);
        else
          Choose(level.items[level.hot]);
        return;
      case VK_MENU:
        m_done = true;
        return;
    }
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return;
    // A mnemonic: the one item that has it is chosen (or opened); several take turns.
    std::vector<int> matches;
    for (size_t i = 0; i < level.items.size(); ++i)
      if (MnemonicOf(level.items[i]) == (char16_t)key) matches.push_back((int)i);
    if (matches.empty()) return;
    if (matches.size() > 1) {
      auto next = std::upper_bound(matches.begin(), matches.end(), level.hot);
      SetHot(depth, next == matches.end() ? matches[0] : *next);
      return;
    }
    SetHot(depth, matches[0]);
    if (level.items[matches[0]].submenu)
      OpenSubmenu(depth, true);
    else
      Choose(level.items[matches[0]]);
  }

  HWND m_owner;
  bool m_notify;
  UINT m_flags;
  std::vector<std::unique_ptr<Level>> m_levels;
  bool m_fromBar = false;
  std::vector<RECT> m_barItems;
  int m_barItem = -1;
  bool m_done = false;
  UINT m_chosen = 0;
  UINT m_endKey = 0;
  int m_barItemReached = -1;
};

}  // namespace

PelkoBarPopupEnd PelkoRunMenuBarPopup(HMENU menu, int x, int y, HWND owner, const std::vector<RECT>& barItems,
                                      int barItem, bool selectFirst) {
  PopupMenuRun run(owner, barItems, barItem);
  PelkoBarPopupEnd end;
  end.chosen = run.Run(menu, POINT{x, y}, selectFirst);
  if (end.chosen == 0) {
    end.key = run.EndKey();
    end.barItem = run.BarItemReached();
  }
  return end;
}

BOOL PelkoEndMenuOf(HWND owner) {
  bool ended = false;
  for (PopupMenuRun* run : t_runs)
    if (owner == nullptr || run->Owner() == owner) {
      run->End();
      ended = true;
    }
  return ended;
}

extern "C" BOOL WINAPI EndMenu() { return PelkoEndMenuOf(nullptr); }

bool PelkoTracksPopupMenu() { return !t_runs.empty(); }

UINT PelkoRunPopupMenu(HMENU menu, int x, int y, HWND owner, BOOL notify, UINT flags) {
  PopupMenuRun run(owner, notify != FALSE, flags);
  return run.Run(menu, POINT{x, y});
}
