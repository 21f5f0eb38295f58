// What a window does with a message its procedure leaves alone.
#include <algorithm>
#include <utility>

#include "display/paint.h"
#include "resources/popup_menu_window.h"
#include "user/control_messages.h"
#include "user/dialogs.h"
#include "user/drops.h"
#include "user/focus.h"
#include "user/hit_test.h"
#include "user/input.h"
#include "user/menu_bar.h"
#include "user/move_size_loop.h"
#include "user/non_client.h"
#include "user/user_state.h"

namespace {

// Whether the F10 this thread's windows last saw go down came without Shift:
// as on the platform, only such a press takes the menu bar as it comes up.
thread_local bool t_f10TakesTheBar = false;

bool IsButtonPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_XBUTTONDOWN;
}

std::u16string TitleOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  return w ? w->title : std::u16string();
}

void SetTitle(HWND hwnd, LPCWSTR text) {
  bool topLevel = false;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) return;
    w->title = text ? text : u"";
    topLevel = !(w->style & WS_CHILD);
  }
  if (topLevel) {
    PelkoPublishTopLevelWindows();
    PelkoDrawFrame(hwnd);  // the caption shows the new title at once
  }
}

// WM_SETICON: the window's small or big icon; the old one is answered. The
// caption shows the new one at once.
LRESULT SwapIcon(HWND hwnd, WPARAM kind, HICON icon) {
  if (kind > ICON_BIG) return 0;
  HICON old = nullptr;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) return 0;
    old = std::exchange(w->icons[kind], icon);
  }
  if (old != icon) PelkoDrawFrame(hwnd);
  return (LRESULT)old;
}

LRESULT IconOf(HWND hwnd, WPARAM kind) {
  std::lock_guard<std::mutex> g(PelkoUserLock());
  PelkoWindow* w = PelkoFindWindowLocked(hwnd);
  if (w == nullptr) return 0;
  if (kind == ICON_BIG) return (LRESULT)w->icons[ICON_BIG];
  // ICON_SMALL2: the small icon, or the big one where there is none.
  if (kind == ICON_SMALL || w->icons[ICON_SMALL]) return (LRESULT)w->icons[ICON_SMALL];
  return kind == 2 ? (LRESULT)w->icons[ICON_BIG] : 0;
}

// WM_NCACTIVATE: the caption takes the active or inactive colours at once.
void ShowActivation(HWND hwnd, bool active) {
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    PelkoWindow* w = PelkoFindWindowLocked(hwnd);
    if (w == nullptr) return;
    w->captionActive = active;
  }
  PelkoDrawFrame(hwnd);
}

// A child window's parent, which hears what the child leaves alone.
HWND ParentOfChild(HWND hwnd) {
  return (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetAncestor(hwnd, GA_PARENT) : nullptr;
}

// WM_NCLBUTTONDOWN on the caption moves the window, on a border sizes it.
void StartMoveOrSize(HWND hwnd, int hit, LPARAM point) {
  if (hit == HTCLOSE) {
    PelkoTrackCloseBox(hwnd);
  } else if (hit == HTMENU) {
    PelkoTrackMenuBar(hwnd, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)});
  } else if (hit == HTCAPTION) {
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, point);
  } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | (hit - HTLEFT + WMSZ_LEFT), point);
  }
}

LRESULT SystemCommand(HWND hwnd, WPARAM command, LPARAM lParam) {
  switch (command & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: PelkoMoveSizeLoop(hwnd, command, lParam); break;
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_KEYMENU: PelkoMenuBarKeys(hwnd, (WCHAR)lParam); break;
  }
  return 0;
}

// WM_MOVE and WM_SIZE follow a change of place or size.
void ReportPosition(HWND hwnd, const WINDOWPOS& pos) {
  if (!(pos.flags & SWP_NOMOVE)) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    if (HWND parent = ParentOfChild(hwnd)) ScreenToClient(parent, &origin);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (!(pos.flags & SWP_NOSIZE)) {
    RECT client{};
    GetClientRect(hwnd, &client);
    const WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
  }
}

}  // namespace

extern "C" LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = (CREATESTRUCTW*)lParam;
      if (cs && cs->lpszName) {
        std::lock_guard<std::mutex> g(PelkoUserLock());
        if (PelkoWindow* w = PelkoFindWindowLocked(hwnd)) w->title = cs->lpszName;
      }
      return TRUE;
    }
    case WM_SETTEXT:
      SetTitle(hwnd, (LPCWSTR)lParam);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = (WCHAR*)lParam;
      if (out == nullptr || wParam == 0) return 0;
      const std::u16string title = TitleOf(hwnd);
      const size_t n = std::min(title.size(), (size_t)wParam - 1);
      std::copy_n(title.begin(), n, out);
      out[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)TitleOf(hwnd).size();
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_CANCELMODE:
      // The window's menu ends without a choice, and a move or size loop ends
      // with the mouse capture it holds.
      PelkoEndMenuOf(hwnd);
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return PelkoEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_DEVICECHANGE:
      return TRUE;
    case PELKO_WM_DROPREFUSED:
      PelkoSayDropRefused(hwnd, wParam);
      return 0;
    case WM_NCHITTEST:
      return PelkoDefaultHitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_SETCURSOR: {
      // The parent may choose the cursor first; then the class cursor holds in the client area.
      HWND parent = ParentOfChild(hwnd);
      if (parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if ((short)LOWORD(lParam) == HTERROR && IsButtonPress(HIWORD(lParam))) {
        // A press on a window a modal dialog holds off brings that dialog to the front.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        HWND popup = GetLastActivePopup(top);
        if (popup != top && IsWindowEnabled(popup)) SetForegroundWindow(popup);
        return FALSE;
      }
      if ((short)LOWORD(lParam) == HTCLIENT) {
        if (HCURSOR cursor = (HCURSOR)GetClassLongPtrW(hwnd, GCLP_HCURSOR)) {
          SetCursor(cursor);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      HWND parent = ParentOfChild(hwnd);
      if (parent)
        if (LRESULT answer = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam)) return answer;
      return MA_ACTIVATE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      HWND parent = ParentOfChild(hwnd);
      return parent ? SendMessageW(parent, message, wParam, lParam) : 0;
    }
    case WM_RBUTTONUP: {
      // A right click asks the window, then its parents, for their menu.
      POINT screen{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      ClientToScreen(hwnd, &screen);
      SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(screen.x, screen.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, lParam);
      return 0;
    case WM_CONTEXTMENU: {
      HWND parent = ParentOfChild(hwnd);
      if (parent) SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      ShowActivation(hwnd, wParam != FALSE);
      return TRUE;
    case WM_NCCALCSIZE:
      if (lParam) PelkoDefaultNonClientSize(hwnd, wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                                         : *reinterpret_cast<RECT*>(lParam));
      return 0;
    case WM_NCPAINT:
      PelkoDrawFrame(hwnd);
      return 0;
    case WM_SETICON:
      return SwapIcon(hwnd, wParam, (HICON)lParam);
    case WM_GETICON:
      return IconOf(hwnd, wParam);
    case WM_NCLBUTTONDOWN:
      StartMoveOrSize(hwnd, (int)(short)LOWORD(wParam), lParam);
      return 0;
    case WM_SYSCOMMAND:
      return SystemCommand(hwnd, wParam, lParam);
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      // Shift+F10 asks for the menu as the menu key does, as F10 goes down: a
      // key macro lets Shift go before F10 comes up.
      if (wParam == VK_F10) {
        t_f10TakesTheBar = GetKeyState(VK_SHIFT) >= 0;
        if (!t_f10TakesTheBar) SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(-1, -1));
      }
      return 0;
    case WM_KEYUP:
      // The menu key asks the window, then its parents, for their menu, at no point.
      if (wParam == VK_APPS) SendMessageW(hwnd, WM_CONTEXTMENU, (WPARAM)hwnd, MAKELPARAM(-1, -1));
      return 0;
    case WM_SYSKEYUP:
      // Alt let go with nothing pressed in between (a system key-up), or F10
      // that went down alone, takes the menu bar.
      if (wParam == VK_MENU || (wParam == VK_F10 && std::exchange(t_f10TakesTheBar, false)))
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt with a character opens the menu bar's item with that mnemonic.
      if ((lParam & (1 << 29)) && wParam != u' ')
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, wParam);
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (lParam) ReportPosition(hwnd, *(const WINDOWPOS*)lParam);
      return 0;
  }
  return 0;
}
