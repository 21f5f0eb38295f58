/*
 * Puts an icon in the notification area through a small invisible window of its own and turns the
 * shell's mouse messages into messages for a target window. AddTrayIcon fills one record, m_data,
 * which later calls reuse by changing the flags and the field concerned, so it must succeed before
 * the icon, tip or animation can change. Clicks come in through WindowProc and go on to
 * OnTrayMessage. An animation swaps the icon on a timer and puts the earlier one back when it
 * stops.
 */
#include "SystemTray.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSystemTray, CWnd)

namespace {

constexpr UINT_PTR kAnimationTimer = 1;
constexpr size_t kTipLength = 127;  // the record's tip holds 128 with the end

// Null text gives an empty tip; text beyond 127 characters is cut, and the terminator is written
// in either case.
void CopyTip(WCHAR (&tip)[128], LPCWSTR text) {
  size_t length = 0;
  for (; text != nullptr && text[length] != 0 && length < kTipLength; ++length) tip[length] = text[length];
  tip[length] = 0;
}

// The first sub-menu of the menu resource named by id, or null; the menu
// comes back with it and is the caller's to destroy.
HMENU LoadTrayMenu(UINT id, HMENU* menu) {
  *menu = ::LoadMenuW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr, MAKEINTRESOURCEW(id));
  return *menu != nullptr ? ::GetSubMenu(*menu, 0) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSystemTray, CWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
END_MESSAGE_MAP()

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray() {
  // Comes before DestroyWindow because the shell knows the icon by this window's handle and the
  // icon id.
  RemoveTrayIcon();
  m_icons.clear();
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CSystemTray::AddTrayIcon(CWnd* pTarget, UINT nCallbackMessage, LPCWSTR lpszTip, HICON hIcon, UINT nIconId) {
  m_hTargetWnd = pTarget != nullptr ? pTarget->m_hWnd : nullptr;
  // Owned by the target, so that a modal window over the target holds the icon off too.
  if (m_hWnd == nullptr && !CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, m_hTargetWnd, nullptr))
    return FALSE;
  m_data = NOTIFYICONDATAW{};
  m_data.cbSize = NOTIFYICONDATAW_V3_32BIT_SIZE;
  m_data.hWnd = m_hWnd;
  m_data.uID = nIconId;
  m_data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_data.uCallbackMessage = nCallbackMessage;
  m_data.hIcon = hIcon;
  CopyTip(m_data.szTip, lpszTip);
  m_bShown = ::Shell_NotifyIconW(NIM_ADD, &m_data);
  return m_bShown;
}

void CSystemTray::RemoveTrayIcon() {
  if (!m_bShown) return;
  // Deleting needs only the window and the id, so no other field is marked as valid.
  m_data.uFlags = 0;
  ::Shell_NotifyIconW(NIM_DELETE, &m_data);
  m_bShown = FALSE;
}

BOOL CSystemTray::ChangeIcon(HICON hIcon) {
  if (!m_bShown) return FALSE;
  // Only the icon is flagged, so the shell keeps the tip it has.
  m_data.uFlags = NIF_ICON;
  m_data.hIcon = hIcon;
  return ::Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

BOOL CSystemTray::ChangeTooltip(LPCWSTR lpszTip) {
  if (!m_bShown) return FALSE;
  m_data.uFlags = NIF_TIP;
  CopyTip(m_data.szTip, lpszTip);
  return ::Shell_NotifyIconW(NIM_MODIFY, &m_data);
}

BOOL CSystemTray::SetDefaultMenuItem(UINT nItem, BOOL bByPosition) {
  if (m_nDefaultItem == nItem && m_bDefaultByPosition == bByPosition) return TRUE;
  // Stored before the menu is loaded, so DefaultCommand uses the new choice even when this returns
  // FALSE. The icon id also serves as the menu's resource id.
  m_nDefaultItem = nItem;
  m_bDefaultByPosition = bByPosition;
  HMENU menu = nullptr;
  HMENU popup = LoadTrayMenu(m_data.uID, &menu);
  if (popup != nullptr) ::SetMenuDefaultItem(popup, nItem, bByPosition);
  if (menu != nullptr) ::DestroyMenu(menu);
  return popup != nullptr;
}

UINT CSystemTray::DefaultCommand() const {
  // A choice made by command is already the answer; one made by position has to be looked up in
  // the menu, and gives 0 if that can't be loaded.
  if (!m_bDefaultByPosition) return m_nDefaultItem;
  HMENU menu = nullptr;
  HMENU popup = LoadTrayMenu(m_data.uID, &menu);
  const UINT id = popup != nullptr ? ::GetMenuItemID(popup, (int)m_nDefaultItem) : 0;
  if (menu != nullptr) ::DestroyMenu(menu);
  return id;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The callback number is chosen at run time, so the message map can't hold it as a constant.
  // Until an icon is shown, the number in the record isn't compared at all.
  if (m_bShown && message == m_data.uCallbackMessage) return OnTrayMessage(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnTrayMessage(WPARAM wParam, LPARAM lParam) {
  // The shell passes the icon id in wParam and the mouse message in lParam.
  if ((UINT)wParam != m_data.uID || m_hTargetWnd == nullptr) return 0;
  switch ((UINT)lParam) {
    case WM_LBUTTONUP: {
      WINDOWPLACEMENT placement{sizeof placement};
      ::GetWindowPlacement(m_hTargetWnd, &placement);
      // A click toggles the target. The flag is needed beside the placement because a window
      // hidden in the tray need not be minimized.
      if (placement.showCmd == SW_SHOWMINIMIZED || m_bHiddenInTray) {
        // Sent: the restore's foreground is the click's, handled while it lasts.
        ::SendMessageW(m_hTargetWnd, WM_RESTORE_FROM_TRAY, 0, 0);
        m_bHiddenInTray = FALSE;
      } else {
        ::PostMessageW(m_hTargetWnd, WM_MINIMIZE_TO_TRAY, 0, 0);
        m_bHiddenInTray = TRUE;
      }
      break;
    }
    case WM_RBUTTONUP: {
      POINT cursor{};
      ::GetCursorPos(&cursor);
      ::ClientToScreen(m_hWnd, &cursor);
      ::SendMessageW(m_hTargetWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(this), MAKELPARAM(cursor.x, cursor.y));
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The main window is the target this process gave, never one found by name.
      ::SetForegroundWindow(m_hTargetWnd);
      const UINT command = DefaultCommand();
      // 0 means that there is no default command, so the target is only brought to the front.
      if (command == 0) return 0;
      ::SendMessageW(m_hTargetWnd, WM_COMMAND, command, 0);
      break;
    }
    default:
      return 0;
  }
  return 1;
}

LRESULT CSystemTray::OnSetFocus(WPARAM, LPARAM) {
  // Focus that lands on this helper window is passed to the target; posting lets the current focus
  // change finish first.
  if (m_hTargetWnd != nullptr) ::PostMessageW(m_hTargetWnd, WM_SETFOCUS, 0, 0);
  return 0;
}

BOOL CSystemTray::StartIconAnimation(const std::vector<HICON>& icons, UINT nDelayMs, int nSeconds) {
  if (icons.empty() || !m_bShown) return FALSE;
  // A running animation is stopped first, which restores the original icon; otherwise one of its
  // frames would be saved below as the icon to return to.
  StopIconAnimation();
  m_icons = icons;
  m_nCurrentIcon = 0;
  m_hSavedIcon = m_data.hIcon;
  m_dwAnimationStart = ::GetTickCount();
  m_nAnimationSeconds = nSeconds;
  m_nAnimationTimer = SetTimer(kAnimationTimer, nDelayMs);
  return m_nAnimationTimer != 0;
}

void CSystemTray::StepIconAnimation() {
  if (m_icons.empty()) return;
  // Moves on before showing, so three icons appear in the order 1, 2, 0, 1, and a single icon
  // stays at 0.
  m_nCurrentIcon = (m_nCurrentIcon + 1) % m_icons.size();
  ChangeIcon(m_icons[m_nCurrentIcon]);
}

void CSystemTray::StopIconAnimation() {
  // The timer id doubles as the sign that an animation runs, so a second stop doesn't touch the
  // icon.
  if (m_nAnimationTimer == 0) return;
  KillTimer(m_nAnimationTimer);
  m_nAnimationTimer = 0;
  ChangeIcon(m_hSavedIcon);
}

void CSystemTray::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kAnimationTimer) {
    Default();
    return;
  }
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 0x200,
  // or 512 ms.
  const DWORD elapsed = ::GetTickCount() - m_dwAnimationStart;
  // The limit is checked only when the timer fires, so the animation ends at the first tick past
  // it; with 0 or fewer seconds it runs until it is stopped.
  if (m_nAnimationSeconds > 0 && elapsed > (DWORD)m_nAnimationSeconds * 1000)
    StopIconAnimation();
  else
    StepIconAnimation();
}
