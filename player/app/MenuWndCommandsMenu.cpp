// The context menu: on a right click, the menu key, the tray icon and
// WM_SHOW_CONTEXT_MENU, menu 131 made ready for the moment and tracked; and
// its Open submenu alone for the panel's menu button.
#include "MenuWnd.h"
#include "resource.h"

namespace {

constexpr UINT kMenuPopup = 0;
constexpr UINT kOpenSubmenu = 0;
constexpr UINT kChannelSubmenu = 0;

POINT ScreenPointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

HMENU LoadContextMenu() {
  return LoadMenuW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr, MAKEINTRESOURCEW(IDR_CONTEXT_MENU));
}

}  // namespace

ContextMenuState CMenuWnd::GetContextMenuState() {
  ContextMenuState state;
  CPlaybackPlayer* player = Player();
  state.player = player != nullptr;
  state.live = player != nullptr && player->IsLive();
  state.recording = state.live && player->IsRecording() != 0;
  state.timeShifting = state.live && player->IsTimeShifting() != 0;
  state.scanWindow = FindWindowW(kScanWindowClass, nullptr) != nullptr;
  return state;
}

ChannelNames CMenuWnd::GetChannelNames() {
  ChannelNames names;
  const int count = ChannelCount();
  for (int i = 0; i < count; ++i) {
    int frequency = 0, bitRate = 0;
    CString broadcaster, station;
    if (LookUpChannel(i, &frequency, &broadcaster, &station, &bitRate)) names.emplace_back(station);
    else names.emplace_back(std::nullopt);
  }
  return names;
}

void CMenuWnd::ShowContextMenu(POINT screen) {
  if (m_bMenuOpen) return;
  HMENU menu = LoadContextMenu();
  if (menu == nullptr) return;
  m_bMenuOpen = TRUE;
  HMENU popup = GetSubMenu(menu, kMenuPopup);
  PrepareContextMenu(popup, GetContextMenuState(), GetChannelNames());
  ::SetForegroundWindow(m_hWnd);
  TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  m_bMenuOpen = FALSE;
  DestroyMenu(menu);
}

void CMenuWnd::ShowOpenMenuAt(POINT screen) {
  HMENU menu = LoadContextMenu();
  if (menu == nullptr) return;
  HMENU open = GetSubMenu(GetSubMenu(menu, kMenuPopup), kOpenSubmenu);
  if (ChannelCount() != 0) FillChannelSubmenu(GetSubMenu(open, kChannelSubmenu), GetChannelNames(), false);
  TrackPopupMenu(open, 0, screen.x, screen.y, 0, m_hWnd, nullptr);
  DestroyMenu(menu);
}

LRESULT CMenuWnd::OnRButtonUp(WPARAM, LPARAM lParam) {
  if (m_bMenuOpen) return Default();
  if (m_nScreenMode >= 2) KillTimer(kTimerHidePointer);
  POINT screen = ScreenPointOf(lParam);
  ::ClientToScreen(m_hWnd, &screen);
  ShowContextMenu(screen);
  return 0;
}

// The menu at a screen point unless the point lies on the channel window.
void CMenuWnd::ShowContextMenuOutsideChannelWindow(POINT screen) {
  if (m_nScreenMode >= 2) KillTimer(kTimerHidePointer);
  const RECT channels = ChannelWindowRect();
  if (PtInRect(&channels, screen)) return;
  // A minimised window leaves the task bar while the tray's menu is up; only
  // a tray icon brings back a window hidden so.
  if (::IsIconic(m_hWnd) && IsTrayShown()) ShowWindow(SW_HIDE);
  ShowContextMenu(screen);
}

LRESULT CMenuWnd::OnContextMenu(WPARAM, LPARAM lParam) {
  POINT screen = ScreenPointOf(lParam);
  // The menu key gives no point: the menu opens at the window's corner.
  if (screen.x == -1 && screen.y == -1) {
    RECT window{};
    GetWindowRect(&window);
    screen = POINT{window.left, window.top};
  }
  ShowContextMenuOutsideChannelWindow(screen);
  return 0;
}

LRESULT CMenuWnd::OnShowContextMenuMessage(WPARAM, LPARAM lParam) {
  ShowContextMenuOutsideChannelWindow(ScreenPointOf(lParam));
  return 1;
}

LRESULT CMenuWnd::OnContextMenuAtMessage(WPARAM, LPARAM lParam) {
  ShowOpenMenuAt(ScreenPointOf(lParam));
  return 1;
}
