// The picture's view: window sizes and screen modes, the picture's shape
// (forced ratios and the decoder's reported aspect), flips, dual-mono sound
// and captions.
#include "MenuWnd.h"
#include "OsdText.h"
#include "VideoShape.h"

namespace {

constexpr int kTimed = 1;
constexpr int kCaptionStripHeight = 60;
constexpr int kCaptionsOverPicture = 1;

// Both users of the reported size go through here, so ApplyPictureOffsets compares against a shape
// worked out just as OnVideoSizeChanged does. The parameter accepts only an array of exactly eight
// ints.
ShapeSize ShapeOfReport(LONG_PTR size, LONG_PTR aspect, const int (&stored)[8]) {
  PictureOffsets offsets;
  std::copy(std::begin(stored), std::end(stored), offsets.o);
  return DisplaySizeForAspect(size, aspect, offsets);
}

}  // namespace

// ---- Window size and screen mode ----

void CMenuWnd::FitWindowToPicture() {
  // In mode 0 the zoom is applied again at the current scale; in the other modes only the layout
  // is worked out anew.
  if (m_nScreenMode == 0)
    SetZoom(m_fScale, m_fScale);
  else
    RecomputeVideoLayout(1);
}

void CMenuWnd::ShowViewSize(bool doubled) { ShowOsdMessage(kTimed, doubled ? kOsdDoubleSize : kOsdNormalSize); }

void CMenuWnd::OnViewSize(UINT id) {
  // The compact layout is left before scaling. The message appears only if SetWindowScale reports
  // success, unlike the panel's two handlers below.
  if (m_nLayoutKind == kLayoutCompact) ToggleCompactLayout();
  const bool doubled = id == ID_VIEW_DOUBLE_SIZE;
  if (SetWindowScale(doubled ? 2.0f : 1.0f)) ShowViewSize(doubled);
}

// The panel's size buttons: the message whatever the zoom did.
LRESULT CMenuWnd::OnSizeNormalMessage(WPARAM, LPARAM) {
  SetWindowScale(1.0f);
  ShowViewSize(false);
  return 1;
}

LRESULT CMenuWnd::OnSizeDoubleMessage(WPARAM, LPARAM) {
  SetWindowScale(2.0f);
  ShowViewSize(true);
  return 1;
}

void CMenuWnd::OnKeepScreenMode() {
  // In modes 2 and above with a player, a null region lifts any clipping of the window's shape;
  // otherwise a repaint is enough.
  if (m_nScreenMode >= 2 && Player() != nullptr)
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
  else
    Invalidate(TRUE);
  m_bProportion = !m_bProportion;
  if (Player() != nullptr) {
    // The flag has already been flipped here, so this applies when keeping the proportion was just
    // turned on in mode 0. Turning it off leaves the zoom alone and only redoes the layout.
    if (m_nScreenMode == 0 && m_bProportion) SetZoom(m_fScale, m_fScale);
    RecomputeVideoLayout(1);
  }
  ShowOsdMessage(kTimed, m_bProportion ? kOsdKeepModeOn : kOsdKeepModeOff);
}

void CMenuWnd::OnMaximize() {
  if (m_nLayoutKind == kLayoutCompact) ToggleCompactLayout();
  OnPanelMaximize();
}

void CMenuWnd::OnPanelMaximize() {
  if (Player() == nullptr) return;
  // A minimised window is restored first, through the same path as from the tray, before its mode
  // changes.
  if (::IsIconic(m_hWnd)) OnRestoreFromTray(0, 0);
  // Mode 1 goes to 0, and any other mode goes to 1. The message is chosen from the mode found
  // after the call, not from the one asked for.
  SetScreenMode(m_nScreenMode == 1 ? 0 : 1, 0);
  ShowOsdMessage(kTimed, m_nScreenMode != 0 ? kOsdMaximized : kOsdPreviousScreen);
}

void CMenuWnd::ToggleFullScreen() {
  // Does nothing without a player or when the player has no video, so sound alone cannot go full
  // screen.
  if (Player() == nullptr || Player()->HasVideo() != 1) return;
  if (m_nScreenMode == 2) {
    // Leaving mode 2 returns to the earlier mode only if that was below 2: an earlier 1 gives 1,
    // while an earlier 3 gives 0, so the toggle does not lead from one full-screen mode into
    // another.
    SetScreenMode(m_nPrevScreenMode < 2 ? m_nPrevScreenMode : 0, 0);
  } else if (m_nScreenMode == 3) {
    SetScreenMode(2, 0);
    RecomputeVideoLayout(1);
  } else {
    SetScreenMode(2, 0);
  }
  ShowOsdMessage(kTimed, m_nScreenMode < 2 ? kOsdPreviousScreen : kOsdFullScreen);
}

void CMenuWnd::OnFullScreen() { ToggleFullScreen(); }

LRESULT CMenuWnd::OnToggleFullScreenMessage(WPARAM, LPARAM) {
  ToggleFullScreen();
  return 1;
}

LRESULT CMenuWnd::OnSetFullScreenMessage(WPARAM on, LPARAM) {
  if (on != 0) {
    ToggleFullScreen();
    ShowOsdMessage(kTimed, kOsdFullScreen);
  } else {
    SetScreenMode(0, 0);
  }
  return 1;
}

void CMenuWnd::OnEscapeFullScreen() {
  if (m_nScreenMode <= 0) return;
  SetScreenMode(0, 0);
  ShowOsdMessage(kTimed, kOsdPreviousScreen);
}

void CMenuWnd::OnToggleSkinLayout() { ToggleCompactLayout(); }

void CMenuWnd::OnMinimize() { ShowWindow(SW_MINIMIZE); }

// ---- The picture's shape ----

void CMenuWnd::OnRatio(UINT id) {
  switch (id) {
    case ID_RATIO_4_3:
      PostMessage(WM_SET_SCREEN_RATIO, 4, 3);
      m_nScreenRatio = 1;
      break;
    case ID_RATIO_16_9:
      PostMessage(WM_SET_SCREEN_RATIO, 16, 9);
      m_nScreenRatio = 2;
      break;
    default:
      PostMessage(WM_SET_SCREEN_RATIO, 0, 0);
      m_nScreenRatio = 0;
      break;
  }
}

// Clearing the reported size also makes ApplyPictureOffsets return early until the decoder reports
// again. The stored horizontal and vertical ratios are handed to RatioForMode along with the mode.
void CMenuWnd::SendScreenRatio() {
  // A new start: what the last decoder reported is not this picture's size.
  m_nReportedVideoSize = m_nReportedVideoAspect = 0;
  const ShapeSize ratio = RatioForMode(m_nScreenRatio, ShapeSize{m_nHorizontalRatio, m_nVerticalRatio});
  // Sent, not posted: within the start the shape's message is not shown, and
  // the line keeps the name of what plays.
  SendMessage(WM_SET_SCREEN_RATIO, static_cast<WPARAM>(ratio.width), static_cast<LPARAM>(ratio.height));
}

void CMenuWnd::SetScreenRatio(int x, int y) {
  CPlaybackPlayer* player = Player();
  // Without a player there is no picture to measure, so the layout is redone and the stored sizes
  // stay.
  if (player == nullptr) {
    RecomputeVideoLayout(1);
    return;
  }
  int width = 0, height = 0;
  // If the size cannot be read, modes above 1 drop to 0; modes 0 and 1 stay. The method goes on in
  // either case.
  if (FAILED(player->GetVideoSize(&width, &height)) && m_nScreenMode > 1) SetScreenMode(0, 0);
  // Two sizes are kept apart: picture, before x and y are applied, fills the native and caption
  // overlay members, while display, after them, fills the video size and goes to the surface.
  // ToggleCaptions later passes the overlay size to the decoder.
  const ShapeSize picture = ShapedPictureSize(width, height);
  const ShapeSize display = ShapeDisplaySize(picture, x, y);
  m_nVideoWidth = display.width;
  m_nVideoHeight = display.height;
  m_nNativeWidth = picture.width;
  m_nNativeHeight = picture.height;
  m_nCaptionOverlayWidth = picture.width;
  m_nCaptionOverlayHeight = picture.height;
  if (Surface() != nullptr) Surface()->SetDisplaySize(display.width, display.height);
  FitWindowToPicture();
  ShowOsdMessage(kTimed, ShapeOsdId(x, y), x, y);
}

LRESULT CMenuWnd::OnSetScreenRatioMessage(WPARAM x, LPARAM y) {
  SetScreenRatio(static_cast<int>(x), static_cast<int>(y));
  return 1;
}

LRESULT CMenuWnd::OnSetScreenRatioModeMessage(WPARAM mode, LPARAM) {
  m_nScreenRatio = static_cast<int>(mode);
  return 1;
}

void CMenuWnd::OnVideoSizeChanged(LONG_PTR size, LONG_PTR aspect) {
  if (Player() == nullptr) return;
  // Stored before the forced-shape test, so the latest report is at hand for ApplyPictureOffsets
  // once no shape is forced.
  m_nReportedVideoSize = size;
  m_nReportedVideoAspect = aspect;
  // A forced 4:3 or 16:9 shape stays.
  if (m_nScreenRatio != 0) return;
  const ShapeSize display = ShapeOfReport(size, aspect, m_nOffsets);
  m_nVideoWidth = display.width;
  m_nVideoHeight = display.height;
  if (Surface() != nullptr) Surface()->SetDisplaySize(display.width, display.height);
  // Mode 1 is zoomed here, while FitWindowToPicture gives it a new layout, so the two are not
  // interchangeable.
  if (m_nScreenMode > 1)
    RecomputeVideoLayout(1);
  else
    SetZoom(m_fScale, m_fScale);
}

// New offsets shape the playing picture at once, not at its next size change;
// offsets that leave its shape leave the window as the user sized it.
void CMenuWnd::ApplyPictureOffsets() {
  // A reported size of 0 means nothing has been reported since the last start. Under a forced
  // shape the reported size is not in use, so the offsets change nothing here.
  if (Player() == nullptr || m_nReportedVideoSize == 0 || m_nScreenRatio != 0) return;
  const ShapeSize display = ShapeOfReport(m_nReportedVideoSize, m_nReportedVideoAspect, m_nOffsets);
  if (display.width == m_nVideoWidth && display.height == m_nVideoHeight) return;
  OnVideoSizeChanged(m_nReportedVideoSize, m_nReportedVideoAspect);
}

// Returns 1 when the report was used for the picture's shape and 0 when there is no player or a
// forced ratio held.
LRESULT CMenuWnd::OnVideoSizeChangedMessage(WPARAM size, LPARAM aspect) {
  if (Player() == nullptr) return 0;
  // Kept under a forced shape too, for the natural one to come back to.
  const bool natural = m_nScreenRatio == 0;
  OnVideoSizeChanged(static_cast<LONG_PTR>(size), static_cast<LONG_PTR>(aspect));
  return natural ? 1 : 0;
}

// ---- Flips, sound and captions ----

void CMenuWnd::OnFlip(UINT id) {
  // Any id other than ID_FLIP_INPUT counts as the output flip. ApplyFlip is told only the side, 1
  // for input and 0 for output, so the flag is switched before the call.
  if (id == ID_FLIP_INPUT) {
    m_bVerticalFlipIn = !m_bVerticalFlipIn;
    ApplyFlip(1);
    ShowOsdMessage(kTimed, m_bVerticalFlipIn ? kOsdFlipInOn : kOsdFlipInOff);
  } else {
    m_bVerticalFlipOut = !m_bVerticalFlipOut;
    ApplyFlip(0);
    ShowOsdMessage(kTimed, m_bVerticalFlipOut ? kOsdFlipOutOn : kOsdFlipOutOff);
  }
}

void CMenuWnd::OnDualMono(UINT id) {
  if (Player() == nullptr) return;
  // Both channels are mode 0, the main one is 1, and any other id gives 2.
  Player()->SetDualMonoMode(id == ID_DUAL_MONO_BOTH ? 0 : id == ID_DUAL_MONO_MAIN ? 1 : 2);
}

void CMenuWnd::ApplyCaptionState() {
  // The strip's height is 60 with a player and 0 without one, even while captions are switched
  // off. It is set before the layout is redone below.
  m_nCaptionStripHeight = Player() != nullptr ? kCaptionStripHeight : 0;
  if (Surface() != nullptr) Surface()->SetCaptionMode(m_nCaptionDisplayMode, m_bShowCaption ? 1 : 0);
  if (m_nCaptionDisplayMode != kCaptionsOverPicture) RecomputeVideoLayout(0);
}

void CMenuWnd::ToggleCaptions() {
  m_bShowCaption = !m_bShowCaption;
  ApplyCaptionState();
  ApplyCaptionStyle();
  // Captions over the picture need no decoder call: turning them off clears the one on the
  // surface, and the method ends here.
  if (m_nCaptionDisplayMode == kCaptionsOverPicture) {
    if (!m_bShowCaption && Surface() != nullptr) Surface()->ClearCaption();
    SetCaptionButton(m_bShowCaption);
    return;
  }
  CPlaybackPlayer* player = Player();
  if (player != nullptr && player->UsesVideoRenderer()) {
    // Past the early return above, the display mode is not the over-picture one, so overlay is 1
    // exactly when captions have just been turned off. The decoder is told only when the player
    // uses the video renderer.
    const int overlay = m_nCaptionDisplayMode == kCaptionsOverPicture || !m_bShowCaption ? 1 : 0;
    player->SetDecoderCaptionMode(overlay, m_nCaptionOverlayWidth, m_nCaptionOverlayHeight);
  }
  SetCaptionButton(m_bShowCaption);
}

void CMenuWnd::OnCaption() { ToggleCaptions(); }

void CMenuWnd::OnCaptionOverlay() {}

void CMenuWnd::OnVideoWindowChild() {
  if (Player() != nullptr) Player()->SetVideoWindowChild();
}

// The panel's buttons that the window answers by posting the command they stand for.
void CMenuWnd::OnPanelPost(UINT id) {
  // Posting lets the panel's button handler return before the window changes mode or size. Ids not
  // listed are ignored.
  switch (id) {
    case ID_PANEL_FULL_SCREEN: PostMessage(WM_TOGGLE_FULL_SCREEN); break;
    case ID_PANEL_SEEK_BACK: PostMessage(WM_COMMAND, ID_PAGE_BACK); break;
    case ID_PANEL_SEEK_FORWARD: PostMessage(WM_COMMAND, ID_PAGE_FORWARD); break;
    case ID_PANEL_SIZE_NORMAL: PostMessage(WM_SIZE_NORMAL); break;
    case ID_PANEL_SIZE_DOUBLE: PostMessage(WM_SIZE_DOUBLE); break;
    default: break;
  }
}
