// The main window's frame: its bitmaps, its skinned controls with their
// places and visibility, its painting, its region and the buttons whose
// pictures follow the player's state.
#include <afxcmn.h>

#include "DlgChannel.h"
#include "FrameRegion.h"
#include "FullControl.h"
#include "MenuWnd.h"
#include "SkinButton.h"
#include "SkinNumberStatic.h"
#include "SkinResources.h"
#include "SkinScrollStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"

namespace {

// The surface's drawing value outside the compact kind.
constexpr int kSurfaceDrawing = 5;

// Magenta is passed as the see-through colour of the button and slider pictures.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr DWORD kButtonStyle = 0x5000000B;  // child, visible, owner-drawn push button
constexpr UINT kSeekSliderId = 62317;
constexpr UINT kVolumeSliderId = 62319;
constexpr UINT kVolumeTip = 61259;
constexpr int kTimeDisplayGlyphs = 12;

// One skinned button of the frame: its id, frame count, tooltip and its
// pictures in kinds 1-3 and in the compact kind (0: none there).
struct FrameButtonArt {
  UINT id;
  int frames;
  UINT tip;
  UINT picture;
  UINT compactPicture;
};

// Indexed by FrameControl up to the mute button.
constexpr FrameButtonArt kButtonArt[kMuteButton + 1] = {
    {62325, 1, 0, 327, 327},          // signal level (always disabled)
    {62311, 3, 142, 332, 0},          // channel list
    {62309, 3, 61217, 180, 394},      // tray
    {62310, 4, 61384, 177, 0},        // maximise
    {62308, 3, 61218, 176, 395},      // exit
    {62326, 4, 61332, 352, 0},        // full screen
    {62328, 3, 61390, 367, 392},      // live
    {1137, 4, 137, 467, 0},           // captions
    {62332, 4, 61385, 365, 402},      // record
    {32838, 4, 61386, 364, 0},        // capture
    {62327, 4, 61387, 363, 404},      // time-shift
    {32812, 3, 61402, 418, 419},      // options
    {62314, 3, 61225, 184, 405},      // play
    {62315, 3, 61227, 183, 406},      // stop
    {32958, 3, 61223, 217, 400},      // previous
    {32957, 3, 61229, 218, 401},      // next
    {62324, 4, 142, 457, 456},        // compact channels
    {1029, 3, 61248, 435, 435},       // mute
};

// These take the place of the table's stop, previous and next pictures in the File kind, as
// ApplyKindBitmaps chooses them.
constexpr UINT kStopFilePicture = 371;
constexpr UINT kPreviousFilePicture = 387;
constexpr UINT kNextFilePicture = 388;
constexpr UINT kPreviousFileTip = 61389;
constexpr UINT kNextFileTip = 61388;
constexpr UINT kPausePicture = 194;
constexpr UINT kCompactPausePicture = 462;
constexpr UINT kCaptionsOffPicture = 468;
constexpr UINT kCaptionsOnTip = 137;   // "字幕 OFF": what a press does
constexpr UINT kCaptionsOffTip = 143;  // "字幕 ON"
constexpr UINT kMutedPicture = 436;
constexpr UINT kMuteTip = 61248;
constexpr UINT kUnmuteTip = 61356;
constexpr UINT kListHiddenPicture = 332;
constexpr UINT kListShownPicture = 333;
constexpr UINT kShowListTip = 142;
constexpr UINT kHideListTip = 165;
constexpr UINT kTimeBackground = 438;
constexpr UINT kVideoTimeBackground = 477;
// Glyphs 0-9, ":" and "/".
constexpr UINT kTimeGlyphs[kTimeDisplayGlyphs] = {440, 441, 442, 443, 444, 445, 446, 447, 448, 449, 476, 475};

// Sizes of 0 without LR_DEFAULTSIZE keep the resource's own size. The result is null when the
// resource cannot be loaded, and otherwise a new handle that someone has to take over.
HBITMAP LoadPlainBitmap(UINT id) {
  return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                         LR_CREATEDIBSECTION));
}

HBITMAP LoadPackedBitmap(UINT id) {
  // The screen's device context is only borrowed for the load and has to go back through
  // ReleaseDC, also when no bitmap came out.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = LoadSkinBitmap(screen, id);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

SIZE WindowSize(const CWnd* window) {
  // A control that has no window yet measures 0 by 0, so sizes can be asked for at any stage of
  // creation.
  if (window == nullptr || window->m_hWnd == nullptr) return SIZE{0, 0};
  CRect rect;
  window->GetWindowRect(&rect);
  return SIZE{rect.Width(), rect.Height()};
}

// IsWindowVisible also looks at the parents, so while the main window is hidden no control counts
// as shown, whatever its own style says. Painting and layout both depend on this answer.
bool IsShown(const CWnd* window) { return window != nullptr && window->m_hWnd != nullptr && window->IsWindowVisible(); }

}  // namespace

CSkinButton* CMenuWnd::FrameButton(int control) const {
  // An index outside the buttons gives null, as does a button not created yet, so callers test the
  // result.
  return control >= 0 && control <= kMuteButton ? m_frameButtons[control].get() : nullptr;
}

bool CMenuWnd::IsFrameButton(HWND window) const {
  for (const auto& button : m_frameButtons)
    if (window != nullptr && button != nullptr && button->m_hWnd == window) return true;
  return false;
}

CWnd* CMenuWnd::FrameControlWindow(int control) const {
  // Buttons and the other controls share one numbering, which lets the loops over
  // kFrameControlCount treat them alike. Those loops must expect null for a control that has not
  // been made and also test its window handle.
  if (control <= kMuteButton) return FrameButton(control);
  switch (control) {
    case kSeekSlider: return m_pSeekSlider.get();
    case kVolumeSlider: return m_pVolumeSlider.get();
    case kTimeDisplay: return m_pTimeDisplay.get();
    case kStationTitleText: return m_pStationTitle.get();
    case kNoPictureText: return m_pNoPictureText.get();
    default: return nullptr;
  }
}

void CMenuWnd::LoadFrameSkin() {
  CClientDC dc(this);
  // Assigning an empty set drops the previous pictures before the new ones are loaded. The bitmaps
  // come before the controls, because creating the controls also lays them out with the metrics
  // taken from the bitmaps.
  m_frameBitmaps = FrameBitmaps();
  LoadTopAndSideBitmaps(m_frameBitmaps, dc.m_hDC);
  LoadBottomBitmaps();
  CreateFrameControls();
  // CreateFrameControls leaves everything hidden, so the controls of a windowed frame have to be
  // shown here.
  if (m_nScreenMode < 2) ShowFrameControls(SW_SHOW);
}

void CMenuWnd::LoadBottomBitmaps() {
  CClientDC dc(this);
  LoadBottomBitmapsFor(m_frameBitmaps, BarKind(), dc.m_hDC);
  // The metrics are taken from the bitmaps just loaded for this kind. Layout, painting and the
  // window region all read m_frame, so it must be renewed before any of them runs.
  m_frame = MetricsOf(m_frameBitmaps, BarKind());
  // On the first call from LoadFrameSkin the time display does not exist yet. CreateFrameControls
  // therefore calls this method again once it has made the display, and that call gives it its
  // background.
  if (m_pTimeDisplay != nullptr && m_pTimeDisplay->m_hWnd != nullptr) {
    CBitmap background;
    background.Attach(LoadPlainBitmap(m_nLayoutKind == kLayoutVideo ? kVideoTimeBackground : kTimeBackground));
    m_pTimeDisplay->SetBackground(&background);
  }
}

void CMenuWnd::CreateFrameControls() {
  // The tooltip control is made before the buttons and the volume slider, since each adds itself
  // to it on creation and goes without a tip when it has no window.
  m_pFrameTips = std::make_unique<CToolTipCtrl>();
  if (m_pFrameTips->Create(this, TTS_ALWAYSTIP)) m_pFrameTips->Activate(TRUE);

  m_pTimeDisplay = std::make_unique<CSkinNumberStatic>();
  m_pTimeDisplay->Create(u"", WS_CHILD, CRect(0, 0, 96, 14), this);
  for (int glyph = 0; glyph < kTimeDisplayGlyphs; ++glyph)
    m_pTimeDisplay->SetDigitBitmap(glyph, LoadPlainBitmap(kTimeGlyphs[glyph]));
  m_pTimeDisplay->SetText(u"00:00:00/00:00:00");
  LoadBottomBitmaps();
  CreateFrameLabels();

  CreateFrameButtons();
  CreateSliders();
  // Buttons and sliders are created with the visible style. Hiding everything here leaves the
  // choice of what appears to ShowFrameControls, which knows the kind, the screen mode and the
  // player.
  for (int c = 0; c < kFrameControlCount; ++c)
    if (CWnd* control = FrameControlWindow(c); control != nullptr && control->m_hWnd != nullptr)
      control->ShowWindow(SW_HIDE);
  CRect client;
  GetClientRect(&client);
  LayoutFrameControls(client.Width(), client.Height());
}

void CMenuWnd::CreateFrameButtons() {
  for (int c = 0; c <= kMuteButton; ++c) {
    const FrameButtonArt& art = kButtonArt[c];
    // On a second run the old window has to go before its object is replaced, or two windows would
    // compete for the same id.
    if (m_frameButtons[c] != nullptr && m_frameButtons[c]->m_hWnd != nullptr) m_frameButtons[c]->DestroyWindow();
    m_frameButtons[c] = std::make_unique<CSkinButton>(0, kTransparent, art.frames);
    m_frameButtons[c]->Create(u"", kButtonStyle, CRect(0, 0, 0, 0), this, art.id);
    if (c == kSignalButton) m_frameButtons[c]->EnableWindow(FALSE);
    // The table's normal picture is used whatever the present kind is. ApplyKindBitmaps later
    // exchanges it for the compact or File picture.
    SetButtonBitmap(m_frameButtons[c].get(), art.picture, kTransparent, false);
    if (art.tip != 0 && m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr)
      m_pFrameTips->AddTool(m_frameButtons[c].get(), art.tip);
  }
  // These two buttons show a state and not a kind, so their pictures and tips are set from the
  // current settings. It comes after the loop because both buttons and their tools must exist.
  SetCaptionButton(m_bShowCaption);
  SetMuteButton(m_bMute);
}

void CMenuWnd::CreateSliders() {
  const bool compact = m_nLayoutKind == kLayoutCompact;
  // The two kinds of bar need different sizes and pictures, so the sliders are built anew at each
  // change of kind. The old windows are destroyed first because the new ones use the same ids.
  for (CWnd* slider : {static_cast<CWnd*>(m_pSeekSlider.get()), static_cast<CWnd*>(m_pVolumeSlider.get())})
    if (slider != nullptr && slider->m_hWnd != nullptr) slider->DestroyWindow();

  m_pSeekSlider = std::make_unique<CSkinSliderSearchCtrl>();
  m_pSeekSlider->Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 0, 10, compact ? 4 : 9), this, kSeekSliderId);
  m_pSeekSlider->SetBitmaps(LoadPackedBitmap(compact ? 408 : 203), LoadPackedBitmap(compact ? 409 : 204), nullptr,
                            kTransparent, true);
  m_pSeekSlider->SetThumbBitmaps(LoadPackedBitmap(compact ? 407 : 221), LoadPackedBitmap(compact ? 451 : 450));
  m_pSeekSlider->SetRange(0, 200);
  m_pSeekSlider->SetPageSize(1);
  // The new sliders sit at the corner of the window and are hidden. The caller has to follow with
  // the layout and with ShowFrameControls before they can be used.
  m_pSeekSlider->ShowWindow(SW_HIDE);

  m_pVolumeSlider = std::make_unique<CSkinSliderCtrl>();
  m_pVolumeSlider->Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(0, 0, compact ? 34 : 38, compact ? 7 : 9), this,
                          kVolumeSliderId);
  m_pVolumeSlider->SetBitmaps(LoadPackedBitmap(compact ? 411 : 205), LoadPackedBitmap(compact ? 410 : 206),
                              kTransparent, 0, compact ? 0 : 5, true);
  m_pVolumeSlider->SetThumbBitmaps(LoadPackedBitmap(221), LoadPackedBitmap(450));
  m_pVolumeSlider->SetRange(0, 50);
  m_pVolumeSlider->SetPageSize(1);
  // A new slider does not know the volume, so the current setting is put back on its scale of 0 to
  // 50.
  m_pVolumeSlider->SetThumbPos(m_nVolume);
  if (m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr) m_pFrameTips->AddTool(m_pVolumeSlider.get(), kVolumeTip);
  m_pVolumeSlider->ShowWindow(SW_HIDE);
}

void CMenuWnd::SetButtonBitmap(CSkinButton* button, UINT id, COLORREF transparent, bool packed) {
  if (button == nullptr || button->m_hWnd == nullptr) return;
  HBITMAP picture = packed ? LoadPackedBitmap(id) : LoadPlainBitmap(id);
  // When the picture cannot be loaded, the button keeps the one it has.
  if (picture == nullptr) return;
  // Visibility is read before the picture changes, and only a button that was visible is shown
  // again. A new picture therefore does not bring up a button that the present kind hides.
  const bool visible = button->IsWindowVisible() != FALSE;
  button->SetSkinBitmap(picture, transparent);
  if (visible) button->ShowWindow(SW_SHOW);
  button->Invalidate(FALSE);
}

FrameControlSizes CMenuWnd::FrameControlSizesNow() const {
  FrameControlSizes sizes{};
  // Buttons are measured from their windows, while the sizes below are fixed. Those of the sliders
  // and the time display repeat the numbers used in CreateSliders and CreateFrameControls and must
  // change together with them.
  for (int c = 0; c <= kMuteButton; ++c) sizes[c] = WindowSize(FrameButton(c));
  const bool compact = m_nLayoutKind == kLayoutCompact;
  sizes[kSignalButton] = SIZE{20, 10};
  sizes[kSeekSlider] = SIZE{0, compact ? 4 : 9};
  sizes[kVolumeSlider] = compact ? SIZE{34, 7} : SIZE{38, 9};
  sizes[kTimeDisplay] = SIZE{96, 14};
  return sizes;
}

void CMenuWnd::LayoutFrameControls(int cx, int cy) {
  // A minimised window has an empty client area; the controls then keep their last places.
  if (cx <= 0 || cy <= 0) return;
  const CSkinButton* play = FrameButton(kPlayButton);
  // The layout depends on whether the play button is visible at this moment, so play and stop have
  // to be switched before this method is called, as SetLayoutKind does.
  const FrameLayoutInput input{m_nLayoutKind,   cx, cy, IsChannelWindowDocked(), IsShown(play),
                               m_nPlayStateCode == kStateConnecting, m_frame, FrameControlSizesNow()};
  const FrameLayout layout =
      m_nLayoutKind == kLayoutCompact ? LayoutCompactControlRects(input) : LayoutFrameControlRects(input);
  for (int c = 0; c < kFrameControlCount; ++c) {
    CWnd* control = FrameControlWindow(c);
    // A control for which the layout gives no rectangle stays where it was. Moving does not
    // repaint, so a caller that changes places has to invalidate the window itself.
    if (!layout.rects[c] || control == nullptr || control->m_hWnd == nullptr) continue;
    const RECT& r = *layout.rects[c];
    control->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  }
  PlaceFrameLabels(layout.stationTitleFits);
}

void CMenuWnd::ShowFrameControls(int show) {
  const CPlaybackPlayer* player = Player();
  const bool live = player != nullptr && player->IsLive();
  CRect client;
  GetClientRect(&client);
  const FrameShowInput input{m_nLayoutKind,
                             show,
                             m_nScreenMode,
                             client.Width(),
                             IsShown(FrameButton(kPlayButton)),
                             live,
                             live && Player()->IsTimeShifting() != 0,
                             HasVideo() != FALSE};
  // The rules are worked out from a snapshot of the state, and the loop then applies them.
  // Unchanged means that a control keeps its visibility, which leaves settings made elsewhere
  // alone.
  const FrameShow next = FrameControlVisibility(input);
  for (int c = 0; c < kFrameControlCount; ++c) {
    CWnd* control = FrameControlWindow(c);
    if (next.controls[c] == ControlShow::Unchanged || control == nullptr || control->m_hWnd == nullptr) continue;
    control->ShowWindow(next.controls[c] == ControlShow::Show ? SW_SHOW : SW_HIDE);
  }
  // The full-screen button is enabled or disabled only when the rules give a value; an empty one
  // leaves it as it is.
  if (next.fullScreenEnabled && FrameButton(kFullScreenButton) != nullptr)
    FrameButton(kFullScreenButton)->EnableWindow(*next.fullScreenEnabled ? TRUE : FALSE);
}

void CMenuWnd::DrawFrameBars(CDC* pMemDC) {
  CRect client;
  GetClientRect(&client);
  DrawFrameBarPieces(pMemDC->m_hDC, BarKind(), client.Width(), client.Height(), m_frame, m_frameBitmaps);
}

void CMenuWnd::DrawSideBorders(CDC* pDC, const CRect& client) {
  if (m_nLayoutKind == kLayoutCompact) return;
  DrawSideBorderPieces(pDC->m_hDC, client.Width(), client.Height(), IsChannelWindowDocked(), m_frame, m_frameBitmaps);
}

void CMenuWnd::PaintFrame(CDC* pDC, int barsOnly) {
  // In screen modes 2 and up a player takes the whole window and no frame is drawn. Without a
  // player the frame is still painted there, which PaintFrameIfWindowed excludes.
  if (!m_frameBitmaps.Loaded() || (m_nScreenMode >= 2 && Player() != nullptr)) return;
  CRect client;
  GetClientRect(&client);
  const int W = client.Width(), H = client.Height();
  const bool compact = m_nLayoutKind == kLayoutCompact;
  const bool file = m_nLayoutKind == kLayoutFile;

  // The controls on the bars paint into the same picture, so that copying
  // the bars does not wipe them out; only those where the copy lands.
  CRect painted;
  if (pDC->GetClipBox(&painted) == ERROR) painted = client;
  // True for a visible control that overlaps the area being painted. A null control is not shown
  // and so gives false, which lets the two helpers below skip their own null tests.
  auto wanted = [&](CWnd* control) {
    if (!IsShown(control)) return false;
    CRect at;
    control->GetWindowRect(&at);
    ScreenToClient(&at);
    return CRect().IntersectRect(&at, &painted) != FALSE;
  };
  auto paintControls = [&](HDC memory) {
    CDC* mem = CDC::FromHandle(memory);
    auto button = [&](int c) {
      if (CSkinButton* b = FrameButton(c); wanted(b)) b->PaintToParentDC(mem);
    };
    auto slider = [&](CSkinSliderBase* s) {
      if (wanted(s)) s->PaintToParentDC(mem);
    };
    if (!compact) {
      for (int c : {kSignalButton, kExitButton, kTrayButton, kMaximiseButton, kFullScreenButton}) button(c);
      // A bars-only paint ends here with the five buttons above. In the compact kind it paints no
      // control at all.
      if (barsOnly) return;
      if (wanted(m_pTimeDisplay.get())) m_pTimeDisplay->PaintToParentDC(mem);
      button(kLiveButton);
      button(kCaptionButton);
      // Where two pictures overlap the later one lies on top, so the order of play and stop
      // decides which is seen. It differs between the File kind and the others.
      if (file) {
        button(kPlayButton);
        button(kStopButton);
      } else {
        button(kStopButton);
        button(kPlayButton);
      }
      for (int c : {kPreviousButton, kNextButton, kMuteButton}) button(c);
      // A disabled capture button is left out of the picture altogether.
      if (FrameButton(kCaptureButton) != nullptr && FrameButton(kCaptureButton)->IsWindowEnabled()) button(kCaptureButton);
      button(kCompactChannelsButton);
      if (!file) {
        button(kRecordButton);
        button(kTimeShiftButton);
      }
      button(kOptionsButton);
      slider(m_pVolumeSlider.get());
      slider(m_pSeekSlider.get());
    } else {
      if (barsOnly) return;
      button(kLiveButton);
      button(Player() != nullptr ? kStopButton : kPlayButton);
      for (int c : {kPreviousButton, kNextButton, kMuteButton, kRecordButton, kTimeShiftButton, kCompactChannelsButton,
                    kOptionsButton, kExitButton, kTrayButton, kSignalButton})
        button(c);
      slider(m_pVolumeSlider.get());
      slider(m_pSeekSlider.get());
    }
  };
  if (!PaintFrameBars(pDC->m_hDC, BarKind(), W, H, m_frame, m_frameBitmaps, paintControls)) return;

  // Measured up from the bottom bar: with a client height of 600, a bar of 60, a strip height of
  // 80 and a zoom of 1.5, the strip runs from 600 - 60 - 120 = 420 to 540.
  if (!compact && m_bShowCaption && m_nCaptionDisplayMode == 2 && m_nScreenMode <= 1) {
    // The caption strip under the picture.
    CRect strip(m_frame.left, H - m_frame.bottom - static_cast<int>(m_nCaptionStripHeight * m_fZoomY),
                W - (IsChannelWindowDocked() ? kDockedChannelWidth : 0) - m_frame.right - kChannelStripWidth,
                H - m_frame.bottom);
    // In a small window the edges can cross. IsRectEmpty is also true for such a reversed
    // rectangle, so nothing is filled then.
    if (!strip.IsRectEmpty()) pDC->FillSolidRect(&strip, RGB(0, 0, 0));
  }
  if (m_nScreenMode <= 1) {
    DrawSideBorders(pDC, client);
    // The channel list button is not among the controls painted above, so it is asked to redraw
    // itself over the borders just drawn.
    if (!compact && FrameButton(kChannelListButton) != nullptr) FrameButton(kChannelListButton)->Invalidate(FALSE);
  }
}

void CMenuWnd::PaintFrameIfWindowed(CDC* pDC, int barsOnly) {
  if (m_nScreenMode <= 1) PaintFrame(pDC, barsOnly);
}

void CMenuWnd::UpdateWindowRegion() {
  // A null region gives the window back its full rectangle, without the cut-out corners of the
  // frame.
  if (m_nScreenMode >= 2) {
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    return;
  }
  CRect client;
  GetClientRect(&client);
  const FrameBitmaps& b = m_frameBitmaps;
  UniqueGdiObject<HRGN> region =
      BuildFrameRegionFromPieces(BarKind(), client.Width(), client.Height(), m_frame,
                                 FrameShapePieces{b.topLeft.Get(), b.topRight.Get(), b.bottomLeft.Get(), b.bottomRight.Get()});
  // Windows takes over the region with this call, hence Release: the wrapper must not delete it as
  // well. If no region could be built, the window keeps its present one.
  if (region) ::SetWindowRgn(m_hWnd, region.Release(), TRUE);
}

void CMenuWnd::OnSignalLevel(LONG_PTR flag, LONG_PTR level) {
  if (m_nScreenMode >= 2) {  // the control panel shows it there
    if (m_pFullControl != nullptr) m_pFullControl->SetSignalLevel((int)flag, (long)level);
    return;
  }
  const SignalImage image = SignalImageForLevel(static_cast<long>(level));
  m_nSignalLevel = image.level;
  CSkinButton* button = FrameButton(kSignalButton);
  if (button == nullptr || button->m_hWnd == nullptr) return;
  // Levels arrive repeatedly, so an unchanged picture is not loaded again. The window handle is
  // compared too, because a button created anew starts with the table's picture and needs the
  // right one even when the level is the same.
  if (button->m_hWnd == m_signalPictureButton && image.bitmapId == m_signalPicture) return;
  SetButtonBitmap(button, image.bitmapId, kTransparent, false);
  m_signalPictureButton = button->m_hWnd;
  m_signalPicture = image.bitmapId;
}

LRESULT CMenuWnd::OnTunerSyncLost(WPARAM slot, LPARAM level) {
  OnSignalLevel(static_cast<LONG_PTR>(slot), level);
  return 0;
}

void CMenuWnd::SetCaptionButton(int on) {
  if (m_pFullControl != nullptr) m_pFullControl->SetCaptionButton(on);
  CSkinButton* button = FrameButton(kCaptionButton);
  SetButtonBitmap(button, on ? kButtonArt[kCaptionButton].picture : kCaptionsOffPicture, kTransparent, false);
  // The picture tells the present state and the tip what a press does, so the two use opposite
  // texts.
  if (button != nullptr && m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr)
    m_pFrameTips->UpdateTipText(on ? kCaptionsOnTip : kCaptionsOffTip, button);
}

void CMenuWnd::SetMuteButton(int muted) {
  if (m_pFullControl != nullptr) m_pFullControl->SetMuteButton(muted);
  CSkinButton* button = FrameButton(kMuteButton);
  SetButtonBitmap(button, muted ? kMutedPicture : kButtonArt[kMuteButton].picture, kTransparent, false);
  // The panel is in charge in screen modes 2 and up, so the frame's own button is kept hidden
  // while its picture still follows the state.
  if (button != nullptr && m_nScreenMode >= 2) button->ShowWindow(SW_HIDE);
  if (button != nullptr && m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr)
    m_pFrameTips->UpdateTipText(muted ? kUnmuteTip : kMuteTip, button);
}

void CMenuWnd::SetChannelListButton(int listHidden) {
  // The argument is true when the list is hidden: the button then gets the hidden picture and the
  // tip that offers to show the list. The compact channels button shares that tip.
  CSkinButton* button = FrameButton(kChannelListButton);
  if (m_nScreenMode >= 2 || button == nullptr) return;
  SetButtonBitmap(button, listHidden ? kListHiddenPicture : kListShownPicture, kTransparent, false);
  if (m_pFrameTips == nullptr || m_pFrameTips->m_hWnd == nullptr) return;
  const UINT tip = listHidden ? kShowListTip : kHideListTip;
  m_pFrameTips->UpdateTipText(tip, button);
  if (FrameButton(kCompactChannelsButton) != nullptr) m_pFrameTips->UpdateTipText(tip, FrameButton(kCompactChannelsButton));
}

void CMenuWnd::EnableRecordButtons(int playerPresent) {
  // A caller can pass 0 to have the buttons disabled while Player() still returns an object.
  // Recording and time-shift need a live player, and capture needs a picture as well.
  const CPlaybackPlayer* player = playerPresent ? Player() : nullptr;
  const bool live = player != nullptr && player->IsLive();
  auto enable = [&](int c, bool on) {
    if (CSkinButton* b = FrameButton(c)) b->EnableWindow(on ? TRUE : FALSE);
  };
  enable(kRecordButton, live);
  enable(kTimeShiftButton, live);
  enable(kCaptureButton, live && player->HasVideo() != 0);
}

// The pictures and tooltips of the buttons that differ by layout kind.
void CMenuWnd::ApplyKindBitmaps() {
  const bool compact = m_nLayoutKind == kLayoutCompact;
  const bool running = Player() != nullptr && Player()->State() == 3;
  for (int c = 0; c <= kMuteButton; ++c) {
    // These four follow a state and have their own methods: OnSignalLevel, SetCaptionButton,
    // SetMuteButton and SetChannelListButton. Setting the table's picture here would undo what
    // those have chosen.
    if (c == kSignalButton || c == kCaptionButton || c == kMuteButton || c == kChannelListButton) continue;
    const FrameButtonArt& art = kButtonArt[c];
    UINT picture = compact ? art.compactPicture : art.picture;
    if (c == kPlayButton && running) picture = compact ? kCompactPausePicture : kPausePicture;
    if (!compact && m_nLayoutKind == kLayoutFile) {
      if (c == kStopButton) picture = kStopFilePicture;
      if (c == kPreviousButton) picture = kPreviousFilePicture;
      if (c == kNextButton) picture = kNextFilePicture;
    }
    // A picture of 0, such as the maximise button has in the compact kind, means none there; the
    // button keeps its old one.
    if (picture != 0) SetButtonBitmap(FrameButton(c), picture, kTransparent, false);
  }
  // The compact bar serves both sound and files. A player answers by its own type; without one the
  // remembered kind text decides, and anything but Audio gets the file tips.
  const bool fileTips = m_nLayoutKind == kLayoutFile ||
                        (compact && (Player() != nullptr ? Player()->IsFile() != FALSE : m_strLayoutKindText != u"Audio"));
  if (m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr) {
    if (CSkinButton* b = FrameButton(kPreviousButton))
      m_pFrameTips->UpdateTipText(fileTips ? kPreviousFileTip : kButtonArt[kPreviousButton].tip, b);
    if (CSkinButton* b = FrameButton(kNextButton))
      m_pFrameTips->UpdateTipText(fileTips ? kNextFileTip : kButtonArt[kNextButton].tip, b);
  }
}

// Play and stop as the kind has them: both in the File kind; otherwise stop
// while playing (play for a time-shifting live player in the Audio and
// compact kinds), play when nothing plays.
void CMenuWnd::ShowPlayAndStopForKind() {
  CSkinButton* play = FrameButton(kPlayButton);
  CSkinButton* stop = FrameButton(kStopButton);
  if (play == nullptr || stop == nullptr) return;
  const CPlaybackPlayer* player = Player();
  bool showPlay = true, showStop = false;
  if (m_nLayoutKind == kLayoutFile) {
    showStop = true;
  } else if (player != nullptr) {
    // For a live player that is time-shifting, the Audio and compact kinds show play and hide
    // stop. In the Video kind the same player shows stop and hides play.
    const bool shifting = player->IsLive() && Player()->IsTimeShifting() != 0;
    showPlay = m_nLayoutKind != kLayoutVideo && shifting;
    showStop = !showPlay;
  }
  play->ShowWindow(showPlay ? SW_SHOW : SW_HIDE);
  stop->ShowWindow(showStop ? SW_SHOW : SW_HIDE);
  // The condition covers both kinds together: in Video and File the button is enabled only with a
  // player, in the other kinds regardless of one.
  if (CSkinButton* capture = FrameButton(kCaptureButton))
    capture->EnableWindow(m_nLayoutKind == kLayoutVideo || m_nLayoutKind == kLayoutFile ? player != nullptr : TRUE);
}

void CMenuWnd::SetLayoutKind(int kind, int subKind) {
  // This runs while the old kind is still in force. The bar's place is remembered so that the next
  // change to compact can put it back there, and the return kind is overwritten with subKind,
  // which ToggleCompactLayout has to allow for.
  if (m_nLayoutKind == kLayoutCompact) {
    GetWindowRect(&m_rcCompact);
    m_nCompactReturnKind = subKind;
  }
  m_nLayoutKind = kind;
  if (m_pFullControl != nullptr) m_pFullControl->SetLayoutKind(kind);
  // The kind is already stored, but pictures, sliders and layout stay as they were. The kind has
  // to be set again after leaving such a mode to bring them into line.
  if (m_nScreenMode >= 2) return;  // the control panel follows the kind there
  // The compact kind keeps Audio or File as its text, according to subKind. ToggleCompactLayout
  // passes 1 when the text was Audio and 2 otherwise, so coming from Video it becomes File.
  if (kind == kLayoutVideo) m_strLayoutKindText = u"Video";
  else if (kind == kLayoutAudio) m_strLayoutKindText = u"Audio";
  else if (kind == kLayoutFile) m_strLayoutKindText = u"File";
  else m_strLayoutKindText = (subKind == 1 || subKind == -1) ? u"Audio" : u"File";
  if (kind != kLayoutCompact) {
    m_nVideoWidth = 320;
    m_nVideoHeight = 240;
  }
  // Bitmaps and metrics come first because the layout further down reads them. The sliders made
  // next are hidden and unplaced until ShowFrameControls and LayoutFrameControls have run.
  LoadBottomBitmaps();
  if (m_pSeekSlider != nullptr) CreateSliders();
  CloseCompactChannelWindowLater();
  // The 32-pixel bar has no room for the surface's drawing.
  if (Surface() != nullptr) Surface()->SetDrawEnabled(kind == kLayoutCompact ? 0 : kSurfaceDrawing);
  ApplyKindBitmaps();
  if (m_pSeekSlider != nullptr) m_pSeekSlider->EnableWindow(FALSE);
  if (m_nScreenMode <= 1) {
    // The general rules run first, and the lines below then correct them for the compact and Audio
    // kinds and for play and stop. In the other order the general rules could bring hidden
    // controls back.
    ShowFrameControls(SW_SHOW);
    // The bar has no room for these.
    if (kind == kLayoutCompact)
      for (int c : {kFullScreenButton, kChannelListButton, kMaximiseButton, kTimeDisplay, kCaptureButton})
        if (CWnd* control = FrameControlWindow(c); control != nullptr && control->m_hWnd != nullptr)
          control->ShowWindow(SW_HIDE);
    // Sound alone has no picture to capture.
    if (kind == kLayoutAudio && FrameButton(kCaptureButton) != nullptr) FrameButton(kCaptureButton)->ShowWindow(SW_HIDE);
    ShowPlayAndStopForKind();
  }
  if (kind == kLayoutCompact) {
    m_nScreenMode = 0;
    if (m_pDlgChannel != nullptr && m_pDlgChannel->m_hWnd != nullptr) m_pDlgChannel->ShowWindow(SW_HIDE);
    CRect window;
    GetWindowRect(&window);
    // The first time no place has been saved and the bar opens where the window stands. Left, top
    // and width are kept, and only the height is set to that of the bar.
    const CRect& at = m_rcCompact.IsRectEmpty() ? window : m_rcCompact;
    MoveTo(CRect(at.left, at.top, at.right, at.top + kCompactFrameMetrics.bottom));
  }
  // Measured after the window may have been moved and resized, so that the controls are placed for
  // its new size.
  CRect client;
  GetClientRect(&client);
  LayoutFrameControls(client.Width(), client.Height());
  UpdateWindowRegion();
  DockChannelWindow();
  Invalidate(FALSE);
}

void CMenuWnd::ToggleCompactLayout() {
  // A minimised window reports a place far off the screen, which SetLayoutKind would otherwise use
  // or save as the bar's place.
  if (::IsIconic(m_hWnd)) ShowWindow(SW_RESTORE);
  const int subKind = m_strLayoutKindText == u"Audio" ? 1 : 2;
  if (m_nLayoutKind == kLayoutAudio) {
    m_nCompactReturnKind = kLayoutAudio;
    SetLayoutKind(kLayoutCompact, subKind);
  } else if (m_nLayoutKind != kLayoutCompact) {
    // Only a player without a picture goes down to the bar.
    if (Player() != nullptr && !HasVideo()) {
      m_nCompactReturnKind = m_nLayoutKind;
      SetLayoutKind(kLayoutCompact, subKind);
    }
  } else {
    // Copied before the call, because SetLayoutKind overwrites m_nCompactReturnKind with its
    // second argument, here -1, when it leaves the compact kind.
    const int back = m_nCompactReturnKind;
    SetLayoutKind(back, -1);
    if (Player() != nullptr) {
      SetScreenMode(0, 0);
    } else {
      SetZoom(m_fScale, m_fScale);
    }
    // The screen mode or zoom call above comes after the first layout, so the kind is set once
    // more to place the controls and shape the region for the window as it now is.
    SetLayoutKind(back, -1);
  }
  SetFocus();
}

BOOL CMenuWnd::HasVideo() const { return Player() != nullptr && Player()->HasVideo() != 0; }

void CMenuWnd::DestroyFrameControls() {
  // The windows are destroyed while their objects are still whole, so the controls' own message
  // handlers can still run. The resets then free the objects, and a second call finds only null
  // pointers.
  for (int c = 0; c < kFrameControlCount; ++c)
    if (CWnd* control = FrameControlWindow(c); control != nullptr && control->m_hWnd != nullptr) control->DestroyWindow();
  for (auto& button : m_frameButtons) button.reset();
  m_pSeekSlider.reset();
  m_pVolumeSlider.reset();
  m_pTimeDisplay.reset();
  m_pStationTitle.reset();
  m_pNoPictureText.reset();
  if (m_pFrameTips != nullptr && m_pFrameTips->m_hWnd != nullptr) m_pFrameTips->DestroyWindow();
  m_pFrameTips.reset();
}

void CMenuWnd::OnChannelPageChanged(int page, int shown) {
  constexpr int kPagePlaylist = 182;
  constexpr int kPageTvChannels = 320;
  CSkinButton* live = FrameButton(kLiveButton);
  // Any page that is shown first releases the live button; the TV channel page then latches it
  // again below. The button is thus latched only while that page was the last one shown.
  if (shown && live != nullptr) {
    live->m_bLatched = FALSE;
    live->Invalidate(FALSE);
  }
  // The page changes the layout kind only when nothing is playing, so browsing the lists does not
  // disturb a running picture. The video layout is recomputed after the kind, since it depends on
  // the new frame.
  if (page == kPagePlaylist && Player() == nullptr) {
    SetLayoutKind(kLayoutFile, -1);
    RecomputeVideoLayout(1);
  } else if (page == kPageTvChannels) {
    if (shown && live != nullptr) {
      live->m_bLatched = TRUE;
      live->Invalidate(FALSE);
    }
    if (Player() == nullptr) {
      SetLayoutKind(kLayoutVideo, -1);
      RecomputeVideoLayout(1);
    }
  }
  if (m_pFullControl != nullptr) m_pFullControl->SetLivePageFlag(page, shown);
  m_nChannelWindowPage = page;
  // Written at every call, whether the page is being shown or hidden, so the profile holds the
  // page last reported.
  AfxGetApp()->WriteProfileInt(u"Settings\\general", u"LastMenu", page);
}

LRESULT CMenuWnd::OnChannelPageMessage(WPARAM page, LPARAM shown) {
  OnChannelPageChanged(static_cast<int>(page), static_cast<int>(shown));
  return 0;
}
