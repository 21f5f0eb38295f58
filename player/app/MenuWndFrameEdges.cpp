// The main window's edges: resize zones and their cursors, the resize drag,
// the full-screen bands that bring the control panel, and the playing file's
// name shown once when the pointer comes in.
#include "EdgeZones.h"
#include "MenuWnd.h"
#include "Paths.h"
#include "WindowMonitors.h"

namespace {

constexpr UINT kPanelHideDelayMs = 5000;
constexpr UINT kIdsFileName = 144;  // "%s"

}  // namespace

LRESULT CMenuWnd::OnMouseMove(WPARAM, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  CPoint screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // After a stop in full screen the window stays full screen: the panel is
  // then the only way to its commands by the pointer.
  if (m_nScreenMode >= 2) {
    RECT monitor{};
    GetWindowMonitorRects(m_hWnd, nullptr, &monitor);
    if (screen.y < m_frame.top || screen.y > monitor.bottom - m_frame.bottom) {
      KillTimer(kTimerHidePointer);  // in a band: the panel stays
      ShowControlPanel(1);
    } else {
      SetTimer(kTimerHidePointer, kPanelHideDelayMs, nullptr);
      ShowControlPanel(0);
    }
    return Default();
  }
  if (Player() == nullptr) return Default();
  if (m_bFileNamePending && m_nScreenMode == 0 && !StationTitleShown()) {
    ShowOsdMessage(1, kIdsFileName, static_cast<const WCHAR*>(GetFileNameOfPath(Player()->SourceName())));
    m_bFileNamePending = FALSE;
  }
  if (m_bResizing) {
    if (screen == m_ptResizeStart) return 0;
    RECT moved{};
    int edge = 0;
    if (!DragEdgeZone(m_nResizeZone, m_rcResizeStart, screen.x - m_ptResizeStart.x, screen.y - m_ptResizeStart.y,
                      &moved, &edge))
      return 0;
    ::SendMessageW(m_hWnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&moved));
    MoveTo(moved);
    return 0;
  }
  if (!HasVideo()) return Default();
  if (!m_bTrackingMouse) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_HOVER, m_hWnd, 1};
    TrackMouseEvent(&track);
    m_bTrackingMouse = TRUE;
  }
  if (m_nScreenMode == 0) {
    CRect window;
    GetWindowRect(&window);
    const int zone = EdgeZoneAt(screen, window, m_nLayoutKind);
    if (zone != kZoneNone) {
      m_nResizeZone = zone;
      m_resizeCursor = EdgeZoneCursor(zone);
      ::SetCursor(LoadCursorW(nullptr, m_resizeCursor));
      m_bResizeCursor = TRUE;
      return 0;
    }
  }
  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  m_bResizeCursor = FALSE;
  return Default();
}
