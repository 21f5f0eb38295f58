// The main window's screen modes and the picture's place in it: the painting
// around the picture, the zoom, the video child window and the window frame
// kept in the settings.
#include <afxwin.h>

#include <cstdint>

#include "DlgChannel.h"
#include "FullControl.h"
#include "JpegImages.h"
#include "MenuWnd.h"
#include "NullWnd.h"
#include "PictureBackdrop.h"
#include "SkinButton.h"
#include "VideoLayout.h"
#include "WindowFramePlacement.h"
#include "WindowMonitors.h"

namespace {

constexpr const WCHAR* kFrameSection = u"Settings\\Frame";
constexpr int kNaturalWidth = 320;
constexpr int kNaturalHeight = 240;
constexpr UINT kMaximiseTip = 61384;
constexpr UINT kPreviousScreenTip = 61401;
constexpr UINT kMaximisePicture = 177;
constexpr UINT kPreviousScreenPicture = 437;
constexpr DWORD kVideoWindowStyle = 0x46000000;  // child, clip siblings, clip children
constexpr UINT kFullScreenLayoutDelayMs = 100;

}  // namespace

CRect CMenuWnd::PictureArea(bool withCaptionStrip) const {
  CRect client;
  GetClientRect(&client);
  // In full screen the frame and the docked list are hidden: the picture's
  // room is the whole window, and what it paints there covers the last picture.
  if (m_nScreenMode >= 2) return client;
  CRect area(m_frame.left, m_frame.top,
             client.right - m_frame.right - kChannelStripWidth - (IsChannelWindowDocked() ? kDockedChannelWidth : 0),
             client.bottom - m_frame.bottom);
  if (withCaptionStrip && m_bShowCaption && m_nCaptionDisplayMode == 2)
    area.bottom -= static_cast<int>(m_nCaptionStripHeight * m_fZoomY);
  return area;
}

void CMenuWnd::OnPaint() {
  CPaintDC dc(this);
  const bool surfaceRedrew = Surface() != nullptr && Surface()->UpdateSurfaceNow(1) != 0;
  if (surfaceRedrew || m_hIdleBackground == nullptr || Player() != nullptr) {
    if (Player() == nullptr) return;
    if (!m_nColorKeyFill && m_nScreenMode >= 1) {
      // The renderer shows the picture in a window of its own: black around it.
      CRect picture = m_rcVideo;
      int left = 0, top = 0, width = 0, height = 0;
      if (SUCCEEDED(Player()->GetVideoWindowPosition(&left, &top, &width, &height)))
        picture.SetRect(left, top, left + width, top + height);
      PaintBandsAroundPicture(dc.m_hDC, PictureArea(true), picture);
    }
  } else if (m_nLayoutKind != kLayoutCompact) {
    PaintIdleBackground(dc.m_hDC, PictureArea(false), m_hIdleBackground, m_nStretchBackground != 0);
  }
  PaintFrameIfWindowed(&dc, 0);
}

// Everything is painted by OnPaint; erasing first would only flicker.
// The window never keeps a sizing border: the frame draws its own edges.
LRESULT CMenuWnd::OnEraseBkgnd(WPARAM, LPARAM) {
  ModifyStyle(WS_THICKFRAME, 0, SWP_FRAMECHANGED);
  return Default();
}

LRESULT CMenuWnd::OnRedrawBackground(WPARAM, LPARAM) {
  if (Player() != nullptr && Player()->UsesVideoRenderer()) return 1;
  CClientDC dc(this);
  PaintFrameIfWindowed(&dc, 0);
  return 1;
}

void CMenuWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  if (nType == SIZE_MINIMIZED) return;
  LayOut(cx, cy);
}

// What a new size or mode shows: the frame, the picture, and the docked list
// where the mode has it.
void CMenuWnd::LayOut(int cx, int cy) {
  UpdateWindowRegion();
  LayoutFrameControls(cx, cy);
  RecomputeVideoLayout(1);
  DockChannelWindow();
  Invalidate(FALSE);
  if (m_nScreenMode >= 2 && Player() != nullptr && m_nColorKeyFill == 0)
    SetTimer(kTimerFullScreenLayout, kFullScreenLayoutDelayMs, nullptr);
}

void CMenuWnd::RecomputeVideoLayout(int redraw) {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const VideoLayoutInput input{m_nScreenMode,           client.Width(),         client.Height(),
                               m_frame,                 IsChannelWindowDocked(), m_bShowCaption != FALSE,
                               m_nCaptionStripHeight,   m_fScale,               m_nVideoWidth,
                               m_nVideoHeight,          m_bProportion != FALSE};
  m_rcVideo = ComputePictureRect(input);
  if (Surface() != nullptr) {
    // The surface paints the picture's area; in a window the frame stays the frame's.
    Surface()->SetWindowRect(PictureArea(false));
    Surface()->SetVideoRect(m_rcVideo);
    PaintVideoBackground();
    if (redraw) Surface()->UpdateSurfaceNow(1);
  }
  if (m_pVideoWindow != nullptr && m_pVideoWindow->m_hWnd != nullptr)
    m_pVideoWindow->SetWindowPos(nullptr, m_rcVideo.left, m_rcVideo.top, m_rcVideo.Width(), m_rcVideo.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (Player() != nullptr)
    Player()->SetVideoWindowPosition(m_rcVideo, m_nScreenMode > 1 ? 1 : 0, m_rcVideo.left, m_rcVideo.top, 1);
}

// At once, so the new layout never shows what the old one left there; the
// surface's redraw comes later from its own thread.
void CMenuWnd::PaintVideoBackground() {
  if (Player() == nullptr || Surface() == nullptr || !m_bVideoShown || m_nScreenMode > 1) return;
  if (m_nLayoutKind == kLayoutCompact) return;  // the bar alone, where the surface does not draw either
  CClientDC dc(this);
  // The renderer's own window shows the picture: a key painted there would
  // cover it until its next frame.
  if (m_nColorKeyFill) PaintColorKey(dc.m_hDC, m_rcVideo, m_crColorKey);
  PaintNearBlackBands(dc.m_hDC, PictureArea(false), m_rcVideo);
}

void CMenuWnd::MoveTo(const RECT& rect) {
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CMenuWnd::PlaceWindow(const RECT& rect) {
  CRect now;
  GetWindowRect(&now);
  if (now == CRect(rect)) {
    // A new mode with the same rectangle (full screen and the work area
    // without panels) gets no WM_SIZE, yet lays out as one would.
    CRect client;
    GetClientRect(&client);
    LayOut(client.Width(), client.Height());
  } else {
    MoveTo(rect);
  }
}

LRESULT CMenuWnd::OnSettingChange(WPARAM setting, LPARAM) {
  // A window maximised to the work area follows it when a panel comes, goes
  // or grows, as the platform fits its own maximised windows.
  if (setting != SPI_SETWORKAREA || m_nScreenMode != 1) return 0;
  RECT work{};
  GetWindowMonitorRects(m_hWnd, &work, nullptr);
  m_fScale = FitScale(work.bottom - work.top, m_frame, m_nCaptionStripHeight, m_nVideoHeight, m_fScale);
  PlaceWindow(work);
  return 0;
}

void CMenuWnd::SetScreenMode(int mode, int flag) {
  if (m_nLayoutKind == kLayoutCompact && (m_nVideoWidth == 0 || m_nVideoHeight == 0)) return;
  if (mode >= 2 && !HasVideo()) return;
  ShowControlPanel(0);
  m_nPrevScreenMode = m_nScreenMode;
  m_nScreenMode = mode;
  m_bOsdReady = FALSE;
  CRect window;
  GetWindowRect(&window);
  RECT work{}, monitor{};
  GetWindowMonitorRects(m_hWnd, &work, &monitor);
  CSkinButton* fullScreen = FrameButton(kMaximiseButton);
  if (mode == 1) {
    HideCompactChannelWindow();
    ShowFrameControls(SW_SHOW);
    if (flag == 0 && m_nPrevScreenMode == 0) {
      m_rcRestore = window;
      m_bRestoreRect = TRUE;
      m_fRestoreScale = m_fScale;
    }
    m_fScale = FitScale(work.bottom - work.top, m_frame, m_nCaptionStripHeight, m_nVideoHeight, m_fScale);
    PlaceWindow(work);
  } else if (mode >= 2) {
    if (m_pDlgChannel != nullptr) m_pDlgChannel->ShowWindow(SW_HIDE);
    CreateControlPanel();
    ShowFrameControls(SW_HIDE);
    // Only a normal window is remembered: from the other full-screen mode
    // the monitor's rectangle would be taken for the normal one.
    if (m_nPrevScreenMode == 0) {
      m_rcRestore = window;
      m_bRestoreRect = TRUE;
      m_fRestoreScale = m_fScale;
    }
    m_fScale = FitScale(monitor.bottom - monitor.top, m_frame, m_nCaptionStripHeight, m_nVideoHeight, m_fScale);
    PlaceWindow(monitor);
  } else {
    HideCompactChannelWindow();
    const CRect rect = m_bRestoreRect ? m_rcRestore : window;
    m_fScale = m_fRestoreScale != 0.0f
                   ? m_fRestoreScale
                   : FitScale(rect.Height(), m_frame, m_nCaptionStripHeight, m_nVideoHeight, m_fScale);
    m_fRestoreScale = 0.0f;
    m_bRestoreRect = FALSE;
    PlaceWindow(rect);
    if (m_bProportion) SetZoom(m_fScale, m_fScale);
    ShowFrameControls(SW_SHOW);
  }
  if (fullScreen != nullptr) {
    const bool hidden = fullScreen->IsWindowVisible() == FALSE;
    SetButtonBitmap(fullScreen, mode >= 1 ? kPreviousScreenPicture : kMaximisePicture, RGB(255, 0, 255), false);
    if (mode >= 2 || hidden) fullScreen->ShowWindow(SW_HIDE);
    if (m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr)
      m_pFrameTips->UpdateTipText(mode >= 1 ? kPreviousScreenTip : kMaximiseTip, fullScreen);
  }
  UpdateWindowRegion();
  if (Surface() != nullptr) Surface()->SetFullScreen(mode >= 1 ? 1 : 0);
  m_bOsdReady = TRUE;
  ::BringWindowToTop(m_hWnd);
  if (m_pFullControl != nullptr) ::BringWindowToTop(m_pFullControl->m_hWnd);
  SetFocus();
}

void CMenuWnd::SetZoom(float x, float y) {
  KillTimer(kTimerHidePointer);
  if (m_nLayoutKind == kLayoutCompact) return;
  if (m_nScreenMode > 1) SetScreenMode(0, 0);
  const SIZE area = ZoomPictureArea(m_nVideoWidth, m_nVideoHeight, x, y, m_bProportion != FALSE, m_nScreenRatio == 0,
                                    HasVideo() != FALSE);
  const SIZE extra = SkinExtraSize(m_frame, IsChannelWindowDocked());
  const bool sized = area.cx > 0 && area.cy > 0;
  if (sized && m_bRestoreRect) {
    if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
    MoveTo(m_rcRestore);
    m_bRestoreRect = FALSE;
  } else if (!sized && !m_bRestoreRect) {
    GetWindowRect(&m_rcRestore);
    m_bRestoreRect = TRUE;
  }
  CRect window;
  GetWindowRect(&window);
  int edges = 0;
  EdgeFlags(window, &edges);
  // A window that keeps its size still lays the picture out in its new shape.
  PlaceWindow(ResizeKeepingEdges(window, SIZE{area.cx + extra.cx, area.cy + extra.cy}, edges));
}

int CMenuWnd::EdgeFlags(const RECT& rect, int* flags) {
  RECT work{};
  GetWindowMonitorRects(m_hWnd, &work, nullptr);
  *flags = TouchedWorkAreaEdges(rect, work);
  return *flags;
}

void CMenuWnd::SaveWindowFrame() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(m_hWnd, &placement);
  CRect rect = (m_nScreenMode > 0 || m_bRestoreRect) ? m_rcRestore : CRect(placement.rcNormalPosition);
  if (m_nScreenMode <= 1 && m_nLayoutKind != kLayoutCompact) {
    RECT work{};
    GetWindowMonitorRects(m_hWnd, &work, nullptr);
    const SIZE extra = SkinExtraSize(m_frame, IsChannelWindowDocked());
    rect = GluedFrameRect(rect, work, SIZE{kNaturalWidth + extra.cx, kNaturalHeight + extra.cy});
  }
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt(kFrameSection, u"flag", static_cast<int>(placement.flags));
  app->WriteProfileInt(kFrameSection, u"show", static_cast<int>(placement.showCmd));
  app->WriteProfileInt(kFrameSection, u"left", rect.left);
  app->WriteProfileInt(kFrameSection, u"top", rect.top);
  app->WriteProfileInt(kFrameSection, u"right", rect.right);
  app->WriteProfileInt(kFrameSection, u"bottom", rect.bottom);
  const int32_t shade[4] = {m_rcCompact.left, m_rcCompact.top, m_rcCompact.right, m_rcCompact.bottom};
  app->WriteProfileBinary(kFrameSection, u"wshade", reinterpret_cast<LPBYTE>(const_cast<int32_t*>(shade)),
                          sizeof shade);
}

void CMenuWnd::RestoreWindowFrame() {
  CWinApp* app = AfxGetApp();
  const int left = static_cast<int>(app->GetProfileInt(kFrameSection, u"left", -1));
  const int top = static_cast<int>(app->GetProfileInt(kFrameSection, u"top", -1));
  const SIZE extra = SkinExtraSize(m_frame, false);
  MoveTo(RestoredWindowRect(left, top, SIZE{kNaturalWidth + extra.cx, kNaturalHeight + extra.cy},
                            SIZE{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)},
                            MonitorWorkAreas()));
}

HBITMAP CMenuWnd::SetBackgroundPicture(int force) {
  if (!force && Player() != nullptr && m_nLayoutKind == kLayoutAudio && m_hIdleBackground != nullptr)
    return m_hIdleBackground;
  const UINT id = m_nLayoutKind == kLayoutVideo ? 178 : m_nLayoutKind == kLayoutFile ? 423 : 424;
  HBITMAP picture = LoadJpegResource(id);
  if (picture == nullptr) return m_hIdleBackground;
  if (m_hIdleBackground != nullptr) DeleteObject(m_hIdleBackground);
  m_hIdleBackground = picture;
  if (Player() == nullptr) {
    BITMAP info{};
    GetObjectW(picture, sizeof info, &info);
    m_nVideoWidth = info.bmWidth;
    m_nVideoHeight = info.bmHeight;
    if (Surface() == nullptr) Invalidate(FALSE);
  } else if (Surface() != nullptr) {
    Surface()->SetBackground(picture, nullptr, 0);
  } else {
    Invalidate(FALSE);
  }
  return picture;
}

// No Overlay Mixer is installed here: when this answers 1 the engine builds
// without it, and the colour-key fill follows whether there is a picture.
int CMenuWnd::UseOverlayMixer() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version) && version.dwMajorVersion == 6 && version.dwMinorVersion == 0) return 0;
  CRect window;
  GetWindowRect(&window);
  // On the second monitor only when that device has an overlay.
  if (g_isMultiMonitor && window.left >= g_primaryScreenWidth && m_nOverlay[1] == 0) return 0;
  return 1;
}

void CMenuWnd::CreateVideoWindow() {
  DestroyVideoWindow();
  m_pVideoWindow = std::make_unique<CNullWnd>(0);
  if (!m_pVideoWindow->CreateEx(0, nullptr, u"Pelko video", kVideoWindowStyle, CRect(0, 0, 0, 0), this, 0))
    m_pVideoWindow.reset();
}

void CMenuWnd::DestroyVideoWindow() {
  if (m_pVideoWindow != nullptr && m_pVideoWindow->m_hWnd != nullptr) m_pVideoWindow->DestroyWindow();
  m_pVideoWindow.reset();
}
