// The main window's own mouse, keys, moving and sizing: it has no system
// caption or border, so a press on the frame drags it, moving snaps to the
// work area, sizing keeps the picture's proportions, a double click toggles
// full screen, the wheel sets the volume and a few keys act outside table 128.
#include "BaseVideoPlayer.h"
#include "EdgeZones.h"
#include "MenuWnd.h"
#include "SizingRules.h"
#include "SkinButton.h"
#include "SkinSliderCtrl.h"
#include "WindowMonitors.h"

namespace {

constexpr int kHighestFullScreenMode = 2;  // 2 and 3 are full screen

POINT PointOf(LPARAM lParam) { return POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)}; }

// Ctrl and Shift as the keyboard has them with the key now read: a shortcut
// that opens a dialog or a menu on its press leaves the modifier's release to
// that window, so counting presses and releases here would hold it for ever.
int HeldModifiers() { return HeldChordModifiers() & (ReleaseKeyChords::kCtrl | ReleaseKeyChords::kShift); }

}  // namespace

SizingFrame CMenuWnd::CurrentSizingFrame() const {
  SizingFrame frame;
  frame.metrics = m_frame;
  frame.channelButtonWidth = FrameButton(kChannelListButton) != nullptr ? kChannelStripWidth : 0;
  frame.docked = IsChannelWindowDocked();
  return frame;
}

SIZE CMenuWnd::MinimumTrackingSize() const { return MinimumWindowSize(CurrentSizingFrame()); }

void CMenuWnd::LimitSizing(UINT edge, RECT* rect) {
  if (m_nScreenMode != 0 || rect == nullptr) return;
  SizingInput input;
  input.layoutKind = m_nLayoutKind;
  input.keepProportion = m_bProportion != FALSE;
  input.videoWidth = m_nVideoWidth;
  input.videoHeight = m_nVideoHeight;
  input.captionStripHeight = m_nCaptionStripHeight;
  input.frame = CurrentSizingFrame();
  RECT monitor{};
  GetWindowMonitorRects(m_hWnd, &input.workArea, &monitor);
  const SizingZoom zoom = LimitSizingRect(edge, *rect, input);
  if (zoom.changed) {
    m_fZoomX = zoom.x;
    m_fZoomY = zoom.y;
  }
}

LRESULT CMenuWnd::OnLButtonDown(WPARAM, LPARAM lParam) {
  if (m_pVolumeSlider != nullptr && m_pVolumeSlider->GetSafeHwnd() != nullptr) m_pVolumeSlider->SetFocus();
  const bool player = Player() != nullptr;
  if ((player && m_nScreenMode >= 1) || (!player && m_nScreenMode >= kHighestFullScreenMode)) return Default();
  POINT screen = PointOf(lParam);
  ::ClientToScreen(m_hWnd, &screen);
  if (m_bResizeCursor) {
    m_ptResizeStart = screen;
    m_bResizing = TRUE;
    GetWindowRect(&m_rcResizeStart);
    const LRESULT result = Default();
    ::SetCapture(m_hWnd);
    ::SetCursor(LoadCursorW(nullptr, EdgeZoneCursor(m_nResizeZone)));
    return result;
  }
  // The system moves the window as it would for a caption.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  if (!m_bSavedDragFullWindows) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, 1, nullptr, 0);
  m_ptDragOffset = PointOf(lParam);
  return Default();
}

LRESULT CMenuWnd::OnLButtonUp(WPARAM, LPARAM) {
  if (!m_bSavedDragFullWindows) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, 0, nullptr, 0);
  m_bResizing = FALSE;
  ::ReleaseCapture();
  return Default();
}

LRESULT CMenuWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EXITSIZEMOVE && !m_bSavedDragFullWindows)
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, 0, nullptr, 0);
  return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

LRESULT CMenuWnd::OnMouseLeave(WPARAM, LPARAM) {
  // The picture is a window of its own over this one, handing its moves on:
  // there the leave comes with each move, though the pointer never left.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const HWND under = ::WindowFromPoint(cursor);
  if (under != m_hWnd && !::IsChild(m_hWnd, under)) m_bFileNamePending = TRUE;
  m_bTrackingMouse = FALSE;
  m_bResizing = FALSE;
  ::ReleaseCapture();
  return 1;
}

LRESULT CMenuWnd::OnLButtonDblClk(WPARAM, LPARAM lParam) {
  RECT client{};
  GetClientRect(&client);
  int fullScreenLeft = 0;
  if (CSkinButton* button = FrameButton(kFullScreenButton); button != nullptr && button->GetSafeHwnd() != nullptr) {
    RECT r{};
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    fullScreenLeft = r.left;
  }
  if (DoubleClickTogglesFullScreen(PointOf(lParam), SIZE{client.right, client.bottom}, CurrentSizingFrame(),
                                   fullScreenLeft))
    SendMessage(WM_COMMAND, ID_FULL_SCREEN);
  return Default();
}

LRESULT CMenuWnd::OnMouseWheel(WPARAM wParam, LPARAM) {
  PostMessage(WM_COMMAND, GET_WHEEL_DELTA_WPARAM(wParam) < 1 ? ID_VOLUME_DOWN : ID_VOLUME_UP);
  return Default();
}

LRESULT CMenuWnd::OnSetCursor(WPARAM, LPARAM lParam) {
  if (LOWORD(lParam) == HTCLIENT) ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  return Default();
}

LRESULT CMenuWnd::OnKeyDown(WPARAM key, LPARAM) {
  m_nModifierMask = HeldModifiers();
  if (Player() != nullptr) {
    switch (key) {
      case VK_PAUSE: PostMessage(WM_COMMAND, ID_PAUSE); break;
      case VK_ESCAPE:
        if (m_nScreenMode > 0) SetScreenMode(0, 0);
        break;
      case VK_SPACE: PostMessage(WM_SET_FULL_SCREEN, 0, 0); break;
      case VK_PRIOR: PostMessage(WM_COMMAND, ID_PAGE_BACK); break;
      case VK_NEXT: PostMessage(WM_COMMAND, ID_PAGE_FORWARD); break;
      case VK_SNAPSHOT: CopyPicture(); break;
      default: break;
    }
  }
  return Default();
}

void CMenuWnd::ReadKey(const MSG& msg) { m_keyChords.Read(msg, HeldChordModifiers()); }

LRESULT CMenuWnd::OnKeyUp(WPARAM key, LPARAM) {
  m_nModifierMask = HeldModifiers();
  if (m_keyChords.ReleasedAlone(key)) {
    if (key == VK_UP) PostMessage(WM_COMMAND, ID_CHANNEL_PREV);
    else if (key == VK_DOWN) PostMessage(WM_COMMAND, ID_CHANNEL_NEXT);
    else if (key == VK_F8) PostMessage(WM_COMMAND, ID_CHANNEL_LIST);
  }
  return Default();
}

LRESULT CMenuWnd::OnMove(WPARAM, LPARAM lParam) {
  const POINT at = PointOf(lParam);
  if (m_nScreenMode >= kHighestFullScreenMode && (at.x != 0 || at.y != 0) && !IsWindowMinimized(m_hWnd)) {
    // Full screen stays at the screen's corner.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  // Captions on the surface follow the window when the picture is not the renderer's own window.
  if (m_nCaptionDisplayMode == 1 && m_nColorKeyFill != 0) RecomputeVideoLayout(0);
  return Default();
}

LRESULT CMenuWnd::OnMoving(WPARAM, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (m_nScreenMode > 1 || rect == nullptr) return Default();
  POINT cursor{};
  ::GetCursorPos(&cursor);
  OffsetRect(rect, cursor.x - m_ptDragOffset.x - rect->left, cursor.y - m_ptDragOffset.y - rect->top);
  RECT work{}, monitor{};
  GetWindowMonitorRects(m_hWnd, &work, &monitor);
  SnapToWorkArea(*rect, work);
  const LRESULT result = Default();
  MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  return result;
}

LRESULT CMenuWnd::OnSizing(WPARAM edge, LPARAM lParam) {
  LimitSizing((UINT)edge, reinterpret_cast<RECT*>(lParam));
  return Default();
}

LRESULT CMenuWnd::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
    const SIZE minimum = MinimumTrackingSize();
    info->ptMinTrackSize = POINT{minimum.cx, minimum.cy};
  }
  return Default();
}

// The frame paints everything the user sees; the non-client area is left as it is.
LRESULT CMenuWnd::OnNcPaint(WPARAM, LPARAM) {
  if (HDC dc = ::GetWindowDC(m_hWnd)) ::ReleaseDC(m_hWnd, dc);
  return 0;
}

LRESULT CMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPlaybackPlayer* player = Player();
  if (message == WM_SYSCOMMAND) {
    const UINT command = (UINT)(wParam & 0xFFF0);
    if ((command == SC_SCREENSAVE || command == SC_MONITORPOWER) && player != nullptr && m_nRateStep != 0 &&
        AfxGetApp()->GetProfileInt(u"Settings\\general", u"use_screen_saver", 1) != 0)
      return 1;
  } else if (message == WM_POWERBROADCAST) {
    if (player != nullptr && player->State() <= kPlayerPaused) return BROADCAST_QUERY_DENY;
  }
  return HandleClosingLater(message, wParam, lParam);
}
