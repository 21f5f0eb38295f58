#include "shell/notify_icon.h"

#include <algorithm>
#include <cstddef>
#include <errno.h>
#include <map>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/unicode.h"
#include "display/display_backend.h"
#include "display/icon_image.h"
#include "display/paint.h"
#include "display/status_notifier_item.h"
#include "gdi/bitmaps.h"
#include "gdi/blit.h"
#include "gdi/dc.h"
#include "gdi/gdiobj.h"
#include "gdi/shapes.h"
#include "kernel/clock.h"
#include "kernel/threads.h"
#include "resources/icons.h"
#include "user/monitors.h"
#include "user/dialogs.h"
#include "user/focus.h"
#include "user/user_state.h"
#include "user/window.h"

namespace {

constexpr int kIconWindowSize = 24;
constexpr size_t kTipChars = 127;
const WCHAR kIconWindowClass[] = u"PelkoNotifyIconWindow";

using pelko::display::StatusNotifierItem;
using ItemKey = std::pair<HWND, UINT>;

std::mutex g_mutex;
std::vector<PelkoTrayIcon> g_icons;
// The icons the desktop's notification area shows; released outside g_mutex
// (a release waits for the item's thread, which may be bringing a click).
std::map<ItemKey, std::shared_ptr<StatusNotifierItem>> g_items;

std::vector<PelkoTrayIcon>::iterator Find(HWND window, UINT id) {
  return std::find_if(g_icons.begin(), g_icons.end(),
                      [&](const PelkoTrayIcon& i) { return i.window == window && i.id == id; });
}

// The icon's own window forwards clicks as the icon's callback message.
LRESULT CALLBACK IconWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      HWND target = nullptr;
      UINT id = 0;
      {
        std::lock_guard<std::mutex> hold(g_mutex);
        for (const PelkoTrayIcon& icon : g_icons)
          if (icon.shownAs == hwnd) {
            target = icon.window;
            id = icon.id;
          }
      }
      if (target != nullptr) PelkoClickTrayIcon(target, id, message);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      HICON icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      ICONINFO info{};
      RECT all{0, 0, kIconWindowSize, kIconWindowSize};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (icon != nullptr && GetIconInfo(icon, &info)) {
        BITMAP shape{};
        GetObjectW(info.hbmColor, sizeof shape, &shape);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, info.hbmMask);
        StretchBlt(dc, 0, 0, kIconWindowSize, kIconWindowSize, source, 0, 0, shape.bmWidth, shape.bmHeight, SRCAND);
        SelectObject(source, info.hbmColor);
        StretchBlt(dc, 0, 0, kIconWindowSize, kIconWindowSize, source, 0, 0, shape.bmWidth, shape.bmHeight,
                   SRCINVERT);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND ShowIconWindow(size_t place, HICON icon, const std::u16string& tip) {
  static const bool registered = [] {
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = IconWindowProc;
    wc.lpszClassName = kIconWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.right - kIconWindowSize * static_cast<int>(place + 1);
  // As the notification area's icons, it never takes the activation or the
  // keys: a modal window in front keeps them when it shows or is clicked.
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kIconWindowClass, tip.c_str(),
                              WS_POPUP, x, work.bottom - kIconWindowSize, kIconWindowSize, kIconWindowSize, nullptr,
                              nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(icon));
  ShowWindow(hwnd, SW_SHOWNA);
  return hwnd;
}

// The icon in the desktop's notification area; null when it has none.
std::shared_ptr<StatusNotifierItem> ShowOnBus(HWND window, UINT id, HICON icon, const std::u16string& tip) {
  const std::optional<pelko::display::IconImage> image = pelko::display::IconImageOf(icon);
  // A host's click becomes the icon's callback message; a second activation
  // within the double-click time is a double click, as the task bar's.
  struct LastActivation {
    DWORD time = 0;
    bool any = false;
  };
  auto last = std::make_shared<LastActivation>();
  auto onClick = [window, id, last](StatusNotifierItem::Click click, int x, int y) {
    if (x != 0 || y != 0) SetCursorPos(x, y);
    if (click == StatusNotifierItem::Click::ContextMenu) {
      PelkoClickTrayIcon(window, id, WM_RBUTTONUP);
      return;
    }
    const DWORD now = GetTickCount();
    const bool second = last->any && now - last->time <= GetDoubleClickTime();
    last->any = !second;
    last->time = now;
    if (second) PelkoClickTrayIcon(window, id, WM_LBUTTONDBLCLK);
    PelkoClickTrayIcon(window, id, WM_LBUTTONUP);
  };
  return StatusNotifierItem::Register(program_invocation_short_name, PelkoUtf16ToUtf8(tip),
                                      image ? &*image : nullptr, onClick);
}

std::u16string TipOf(const NOTIFYICONDATAW& data) {
  const size_t length = std::find(data.szTip, data.szTip + kTipChars, u'\0') - data.szTip;
  return std::u16string(data.szTip, length);
}

}  // namespace

extern "C" BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  // Every record size carries the fields up to the tip.
  if (data == nullptr || data->cbSize < offsetof(NOTIFYICONDATAW, dwState) || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HWND toDestroy = nullptr, toRepaint = nullptr;
  std::shared_ptr<StatusNotifierItem> item;  // released after g_mutex
  BOOL done = TRUE;
  {
    std::unique_lock<std::mutex> hold(g_mutex);
    auto found = Find(data->hWnd, data->uID);
    switch (message) {
      case NIM_ADD: {
        if (found != g_icons.end()) {
          done = FALSE;
          break;
        }
        PelkoTrayIcon icon{data->hWnd, data->uID, 0, nullptr, u"", nullptr};
        if (data->uFlags & NIF_MESSAGE) icon.callbackMessage = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
        if (data->uFlags & NIF_TIP) icon.tip = TipOf(*data);
        const size_t place = g_icons.size();
        g_icons.push_back(icon);
        if (PelkoDisplayIsInteractive()) {
          // The desktop's notification area when it has one, else a window
          // of the icon's own.
          hold.unlock();
          item = ShowOnBus(data->hWnd, data->uID, icon.icon, icon.tip);
          HWND shown = item ? nullptr : ShowIconWindow(place, icon.icon, icon.tip);
          hold.lock();
          auto added = Find(data->hWnd, data->uID);
          if (added != g_icons.end()) {
            added->shownAs = shown;
            if (item) g_items[ItemKey(data->hWnd, data->uID)] = std::move(item);
          } else {
            toDestroy = shown;  // deleted meanwhile
          }
        }
        break;
      }
      case NIM_MODIFY:
        if (found == g_icons.end()) {
          done = FALSE;
          break;
        }
        if (data->uFlags & NIF_MESSAGE) found->callbackMessage = data->uCallbackMessage;
        if (data->uFlags & NIF_ICON) found->icon = data->hIcon;
        if (data->uFlags & NIF_TIP) found->tip = TipOf(*data);
        toRepaint = found->shownAs;
        if (auto shown = g_items.find(ItemKey(data->hWnd, data->uID)); shown != g_items.end()) item = shown->second;
        break;
      case NIM_DELETE:
        if (found == g_icons.end()) {
          done = FALSE;
          break;
        }
        toDestroy = found->shownAs;
        g_icons.erase(found);
        if (auto shown = g_items.find(ItemKey(data->hWnd, data->uID)); shown != g_items.end()) {
          item = std::move(shown->second);
          g_items.erase(shown);
        }
        break;
      default:
        done = FALSE;
    }
  }
  if (toRepaint != nullptr) {
    PelkoTrayIcon now{};
    {
      std::lock_guard<std::mutex> hold(g_mutex);
      auto found = Find(data->hWnd, data->uID);
      if (found != g_icons.end()) now = *found;
    }
    SetWindowLongPtrW(toRepaint, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(now.icon));
    SetWindowTextW(toRepaint, now.tip.c_str());
    InvalidateRect(toRepaint, nullptr, TRUE);
  }
  if (message == NIM_MODIFY && item) {
    if (data->uFlags & NIF_TIP) item->SetToolTip(PelkoUtf16ToUtf8(TipOf(*data)));
    if (data->uFlags & NIF_ICON) {
      const std::optional<pelko::display::IconImage> image = pelko::display::IconImageOf(data->hIcon);
      item->SetIcon(image ? &*image : nullptr);
    }
  }
  if (toDestroy != nullptr) DestroyWindow(toDestroy);
  if (!done) SetLastError(ERROR_INVALID_PARAMETER);
  return done;
}

std::vector<PelkoTrayIcon> PelkoTrayIcons() {
  std::lock_guard<std::mutex> hold(g_mutex);
  return g_icons;
}

bool PelkoClickTrayIcon(HWND window, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    std::lock_guard<std::mutex> hold(g_mutex);
    auto found = Find(window, id);
    if (found == g_icons.end()) return false;
    callback = found->callbackMessage;
  }
  // The click is the person's: the window it brings back or forward comes in
  // front of other programs' with the keyboard, as after a second start. The
  // callback is handled while the act lasts: at once on the window's own
  // thread, and sent with the grant from another (the desktop's host's).
  PelkoPersonsAct act;
  // The icon of a window a modal loop holds off opens no menu and hides
  // nothing under the modal window: as a press on a held-off window does,
  // the click brings the modal window in front forward instead.
  if (!IsWindowEnabled(window)) {
    const HWND front = GetLastActivePopup(GetAncestor(window, GA_ROOTOWNER));
    if (front != window && IsWindowEnabled(front)) SetForegroundWindow(front);
    return true;
  }
  if (callback == 0) return true;
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    SendMessageW(window, callback, id, mouseMessage);
  else
    PelkoQueueSentMessage(window, callback, id, mouseMessage, nullptr, true);
  return true;
}
