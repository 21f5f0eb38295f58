// The main window's channel windows: the pane docked on its right
// (CDlgChannel) and the compact popup (CDlgRadioChannel), and what they ask
// of the main window.
#include "MenuWnd.h"

#include "DlgChannel.h"
#include "DlgRadioChannel.h"
#include "FrameMetrics.h"
#include "QuarnApp.h"
#include "WindowMonitors.h"
#include "dialogs_channel_ids.h"

namespace {

constexpr const WCHAR* kKindVideo = u"Video";
constexpr UINT kShowListOsd = 203;  // " チャンネルリストを見せる "
constexpr UINT kHideListOsd = 204;  // " チャンネルリスト隠す "
constexpr int kCompactWidth = 241;
constexpr int kCompactHeight = 250;
// The popup starts 125 pixels left of the pointer, slightly more than half its width of 241, which
// roughly centres it there.
constexpr int kCompactPointerOffset = 125;
constexpr int kPlayerRunning = 3;
// The values are single bits, so a corner sets two of them: top and right together give 9.
constexpr int kEdgeTop = 1, kEdgeLeft = 2, kEdgeBottom = 4, kEdgeRight = 8;

}  // namespace

BOOL CMenuWnd::IsPlaying() { return Player() != nullptr && Player()->State() == kPlayerRunning; }

void CMenuWnd::GetOpenFileFilter(WCHAR* buffer) { CQuarnApp::GetOpenFileFilter(buffer); }

// A rectangle of zeros means that no pane is showing, whether it is missing, has no window or is
// hidden.
RECT CMenuWnd::ChannelWindowRect() const {
  RECT rect{};
  if (m_pDlgChannel != nullptr && m_pDlgChannel->m_hWnd != nullptr && m_pDlgChannel->IsWindowVisible())
    ::GetWindowRect(m_pDlgChannel->m_hWnd, &rect);
  return rect;
}

// The docked place: the right 241 pixels inside the right border, between the bars.
static CRect DockedRect(const CRect& client, const FrameMetrics& frame) {
  // With a client width of 1000 and a right border of 8, the pane runs from 751 to 992.
  const int right = client.right - frame.right;
  return CRect(right - kDockedChannelWidth, frame.top, right, client.bottom - frame.bottom);
}

void CMenuWnd::DockChannelWindow() {
  if (m_pDlgChannel == nullptr || m_pDlgChannel->m_hWnd == nullptr) return;
  // SWP_SHOWWINDOW below would bring up a hidden pane, so m_bShowChannel has to be tested first.
  // Screen modes above 1 and the compact layout have no docked pane.
  if (m_nScreenMode > 1 || !m_bShowChannel || m_nLayoutKind == kLayoutCompact) return;
  CRect client;
  GetClientRect(&client);
  const CRect dock = DockedRect(client, m_frame);
  m_pDlgChannel->SetWindowPos(nullptr, dock.left, dock.top, dock.Width(), dock.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CMenuWnd::ShowChannelList(int show, int showOsd) {
  if (m_pDlgChannel == nullptr || m_pDlgChannel->m_hWnd == nullptr) return;
  // The flag is set before the window is resized, so that DockChannelWindow, if it runs during the
  // resize, already sees the new state.
  m_bShowChannel = show ? TRUE : FALSE;
  SetChannelListButton(!show);
  CRect window;
  GetWindowRect(&window);
  int edges = 0;
  EdgeFlags(window, &edges);
  if (show) {
    if (m_nScreenMode == 0) {
      // In mode 0 the window itself grows, so the pane takes no room from the picture. A window
      // from 100 to 900 becomes 100 to 1141, or -141 to 900 when it touches the right edge and
      // must grow leftwards.
      if (edges & kEdgeRight)
        window.left -= kDockedChannelWidth;
      else
        window.right += kDockedChannelWidth;
      PlaceWindow(window);
    } else if (m_nScreenMode == 1) {
      RecomputeVideoLayout(1);
    }
    // The client area is read only after the resize; the earlier one would put the pane 241 pixels
    // too far left in a widened window.
    CRect client;
    GetClientRect(&client);
    const CRect dock = DockedRect(client, m_frame);
    m_pDlgChannel->SetWindowPos(nullptr, dock.left, dock.top, dock.Width(), dock.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    // Undoes the widening, taking the width from the side that the edge test selects. Other modes
    // never widened the window, so there the pane is only hidden.
    if (m_nScreenMode == 0) {
      if (edges & kEdgeRight)
        window.left += kDockedChannelWidth;
      else
        window.right -= kDockedChannelWidth;
      PlaceWindow(window);
    }
    m_pDlgChannel->ShowWindow(SW_HIDE);
  }
  if (showOsd) ShowOsdMessage(1, show ? kShowListOsd : kHideListOsd);
}

void CMenuWnd::ShowChannelWindow() {
  // Nothing is opened or toggled while a window of the scan class exists.
  if (::FindWindowW(kScanWindowClass, nullptr) != nullptr) return;
  if (m_pDlgChannel == nullptr) {
    auto pane = std::make_unique<CDlgChannel>(&m_channels, &m_playlist, &m_nPlaylistIndex, m_hWnd, this);
    // On failure the unique_ptr deletes the pane and m_pDlgChannel stays null, so the next call
    // tries again.
    if (!pane->Create(IDD_CHANNEL_WINDOW, this)) return;
    pane->ShowWindow(SW_HIDE);
    // A tool window gets no taskbar button; the pane is hidden before its style changes.
    pane->ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    m_pDlgChannel = std::move(pane);
  }
  // This is a toggle, and a newly created pane is still hidden, so it always goes to the branch
  // that shows it.
  if (m_pDlgChannel->IsWindowVisible()) {
    ShowChannelList(0, 1);
    // ShowChannelList does not lay the picture out again when it hides the pane in mode 1, so the
    // mode is set once more.
    if (m_nScreenMode == 1) SetScreenMode(1, 1);
  } else {
    ShowChannelList(1, 1);
  }
  SetFocus();
}

// Returns 1 when the scale was applied and 0 when there is no player or nothing to change. A
// minimised window is restored in either case.
int CMenuWnd::SetWindowScale(float scale) {
  if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
  if (Player() == nullptr) return 0;
  // An equal scale is skipped only in mode 0. After leaving another mode it has to be applied
  // again, even if the number is the same.
  if (m_nScreenMode != 0) SetScreenMode(0, 0);
  else if (m_fScale == scale) return 0;
  m_fScale = scale;
  m_fZoomX = m_fZoomY = scale;
  SetZoom(scale, scale);
  if (m_nScreenMode <= 1) KillTimer(kTimerHidePointer);
  return 1;
}

// The test matches the one at the top of OnCompactChannels, so neither function sends the call
// back to the other.
void CMenuWnd::OnChannelListCommand() {
  if (m_nLayoutKind != kLayoutCompact && m_nScreenMode != 2)
    ShowChannelWindow();
  else
    OnCompactChannels();
}

// The compact layout wins over everything; otherwise the type of the last channel decides between
// the video and file layouts.
int CMenuWnd::GetIdleLayoutKind() const {
  if (m_nLayoutKind == kLayoutCompact) return kLayoutCompact;
  return m_strLastChannelType == kKindVideo ? kLayoutVideo : kLayoutFile;
}

void CMenuWnd::OnShowFilePage() {
  if (GetIdleLayoutKind() == kLayoutFile) return;
  // The compact layout is left first. The layout and background change only without a player, so a
  // running picture is not disturbed.
  if (m_nLayoutKind == kLayoutCompact) ToggleCompactLayout();
  if (Player() == nullptr) {
    SetLayoutKind(kLayoutFile, -1);
    SetBackgroundPicture(1);
  }
  // ShowChannelWindow toggles, so it is called only when no pane exists; otherwise it would hide a
  // visible one. It can also return without creating one, hence the second null test below.
  if (m_pDlgChannel == nullptr) ShowChannelWindow();
  OnChannelPageChanged(IDD_FILE_PAGE, 1);
  if (m_pDlgChannel != nullptr) m_pDlgChannel->ShowPage(IDD_FILE_PAGE);
}

void CMenuWnd::OnCompactChannels() {
  if (m_nLayoutKind != kLayoutCompact && m_nScreenMode != 2) {
    ShowChannelWindow();
    SetFocus();
    return;
  }
  // Without a player the layout text picks the starting page; with one, its live and video states
  // do. The choice matters only when the popup is created, as an existing one is just refreshed
  // and toggled.
  int pageKind = m_strLayoutKindText == u"Audio" ? 1 : CDlgRadioChannel::kFilePage;
  if (CPlaybackPlayer* player = Player()) {
    pageKind = !player->IsLive() ? CDlgRadioChannel::kFilePage : player->HasVideo() ? CDlgRadioChannel::kTvPage : 1;
  }
  if (m_pRadioChannel != nullptr) {
    m_pRadioChannel->RefreshChannelList();
    m_pRadioChannel->ShowWindow(m_pRadioChannel->IsWindowVisible() ? SW_HIDE : SW_SHOW);
  } else {
    auto popup = std::make_unique<CDlgRadioChannel>(&m_channels, &m_playlist, pageKind, &m_nPlaylistIndex, m_hWnd, this);
    if (popup->Create(IDD_COMPACT_CHANNELS, this)) {
      CRect window;
      GetWindowRect(&window);
      CRect place;
      if (m_nScreenMode == 2) {
        // In mode 2 the popup is a strip 241 pixels wide along the window's right side, over its
        // full height.
        place.SetRect(window.right - kCompactWidth, window.top, window.right, window.bottom);
      } else {
        POINT pointer{};
        ::GetCursorPos(&pointer);
        // Otherwise it hangs below the window near the pointer: with the pointer at 500 it runs
        // from 375 to 616.
        place.SetRect(pointer.x - kCompactPointerOffset, window.bottom, pointer.x - kCompactPointerOffset + kCompactWidth,
                      window.bottom + kCompactHeight);
        RECT work{};
        GetWindowMonitorRects(m_hWnd, &work, nullptr);
        int edges = 0;
        // The edges are tested for the proposed place, before the popup is moved. Later
        // corrections override earlier ones, so bottom wins over top and right over left. At the
        // bottom edge the popup flips above the window: a window top of 700 gives a popup top of
        // 450.
        EdgeFlags(place, &edges);
        if (edges & kEdgeTop) place.MoveToY(work.top);
        if (edges & kEdgeLeft) place.MoveToX(0);
        if (edges & kEdgeBottom) place.MoveToY(window.top - kCompactHeight);
        if (edges & kEdgeRight) place.MoveToX(work.right - kCompactWidth);
      }
      popup->MoveWindow(place.left, place.top, place.Width(), place.Height());
      popup->ShowWindow(SW_SHOW);
      // The member takes ownership only once the popup has been created and placed; a failed
      // Create leaves it null.
      m_pRadioChannel = std::move(popup);
    }
  }
  SetFocus();
}

// The window is destroyed before its object is released, so the object still exists while the
// closing messages arrive.
void CMenuWnd::CloseCompactChannelWindow() {
  if (m_pRadioChannel == nullptr) return;
  m_pRadioChannel->DestroyWindow();
  m_pRadioChannel.reset();
}

// Lets the popup ask for its own closing: it vanishes at once, but its object lives until the
// posted message reaches OnCloseChannelPopup, after the current handler has returned.
void CMenuWnd::CloseCompactChannelWindowLater() {
  if (m_pRadioChannel == nullptr) return;
  if (m_pRadioChannel->m_hWnd != nullptr) m_pRadioChannel->ShowWindow(SW_HIDE);
  PostMessage(WM_CLOSE_CHANNEL_POPUP);
}

void CMenuWnd::HideCompactChannelWindow() {
  if (m_pRadioChannel != nullptr) m_pRadioChannel->ShowWindow(SW_HIDE);
}

void CMenuWnd::DestroyChannelWindow() {
  if (m_pDlgChannel == nullptr) return;
  m_pDlgChannel->DestroyWindow();
  m_pDlgChannel.reset();
}

// If the popup has gone by the time the message arrives, the null test in
// CloseCompactChannelWindow makes this harmless.
LRESULT CMenuWnd::OnCloseChannelPopup(WPARAM, LPARAM) {
  CloseCompactChannelWindow();
  return 1;
}

// The list is loaded first because both channel windows were given a pointer to m_channels and are
// refreshed from it afterwards.
LRESULT CMenuWnd::OnChannelsChanged(WPARAM, LPARAM) {
  LoadChannelList();
  m_nLastChannel = 0;
  ReloadChannelWindows();
  return 1;
}

// The pane is switched to its TV page, while the popup only has its selection moved to the first
// row.
void CMenuWnd::ReloadChannelWindows() {
  if (m_pDlgChannel != nullptr) {
    m_pDlgChannel->ShowPage(IDD_TV_PAGE);
    m_pDlgChannel->SelectItem(IDD_TV_PAGE, 0);
    m_pDlgChannel->ReloadChannelList();
  }
  if (m_pRadioChannel != nullptr) {
    m_pRadioChannel->SelectItem(IDD_TV_PAGE, 0);
    m_pRadioChannel->RefreshChannelList();
  }
}

// FALSE tells the caller that there was no pane to take the row; the popup is not given it.
BOOL CMenuWnd::SetChannelWindowEpgRow(const EpgRow& row) {
  if (m_pDlgChannel == nullptr) return FALSE;
  m_pDlgChannel->SetEpgRow(row);
  return TRUE;
}

// Moves the selection in whichever windows exist, without bringing the file page forward as
// ShowChannelRow does for the TV page.
void CMenuWnd::ShowPlaylistRow(int index) {
  if (m_pDlgChannel != nullptr) m_pDlgChannel->SelectItem(IDD_FILE_PAGE, index);
  if (m_pRadioChannel != nullptr) m_pRadioChannel->SelectItem(IDD_FILE_PAGE, index);
}

void CMenuWnd::RefreshChannelFileList() {
  if (m_pDlgChannel != nullptr) m_pDlgChannel->RefreshFileList();
  if (m_pRadioChannel != nullptr) m_pRadioChannel->RefreshFileList();
}

// The TV page comes forward in the pane, which keeps its visibility.
void CMenuWnd::ShowChannelRow(int index) {
  if (m_pDlgChannel != nullptr) {
    m_pDlgChannel->ShowPage(IDD_TV_PAGE);
    m_pDlgChannel->SelectItem(IDD_TV_PAGE, index);
  }
  if (m_pRadioChannel != nullptr) m_pRadioChannel->SelectItem(IDD_TV_PAGE, index);
}

void CMenuWnd::ClearChannelEpgPage() {
  if (m_pDlgChannel != nullptr) m_pDlgChannel->ClearEpg();
}
