/*
 * Runs a control panel that covers a whole monitor but is cut down to the frame's two bars, so the
 * picture shows between them. The panel owns its own set of buttons, sliders and texts, and takes
 * the layout rules, bar bitmaps and player state from the main window. Clicks, keys, wheel turns
 * and slider moves go to the main window as messages, and the main window reports changes back
 * through the Set methods. OnInitDialog must find the main window before it builds the controls,
 * since pictures, region and painting depend on it.
 */
#include "FullControl.h"

#include <commctrl.h>

#include "FrameBars.h"
#include "FrameLabels.h"
#include "FrameRegion.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "MenuWnd.h"
#include "PlayStateDisplay.h"
#include "SkinButton.h"
#include "SkinNumberStatic.h"
#include "SkinResources.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "WindowMonitors.h"

namespace {

// The magenta that also marks the cut-out pixels in the frame's region.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr UINT_PTR kPositionTimer = 3700;
constexpr const WCHAR* kStoppedTime = u"00:00:00/00:00:00";
// Slider positions are 200ths of the media length.
constexpr int kSeekRange = 200;
constexpr int kHalfThumbWidth = 3;  // of the 7-pixel thumb
// The seek tooltip follows the mouse at most this often.
constexpr DWORD kSeekTipIntervalMs = 100;

// Send waits until the main window has handled the command. Post queues it and returns at once, so
// the click handler is finished before the command runs. None swallows the click.
enum class Forward { None, Send, Post };

// The id finds the row when the button is clicked, and command is what goes on to the main window.
// They differ for exit, stop and mute. A tip of 0 means no tooltip.
struct PanelButton {
  int control;  // FrameControl
  UINT id;
  UINT bitmap;
  int frames;
  UINT tip;
  Forward forward;
  UINT command;  // what reaches the main window
};

// The frame's buttons but the channel-list button, which the panel has not.
constexpr PanelButton kPanelButtons[] = {
    {kTrayButton, ID_PANEL_TRAY, 180, 3, 61217, Forward::Send, ID_PANEL_TRAY},
    {kMaximiseButton, ID_PANEL_MAXIMIZE, 177, 4, 61384, Forward::Send, ID_PANEL_MAXIMIZE},
    {kExitButton, ID_PANEL_EXIT, 176, 3, 61218, Forward::Post, ID_APP_EXIT},
    {kFullScreenButton, ID_PANEL_FULL_SCREEN, 352, 4, 61332, Forward::None, 0},
    {kLiveButton, ID_PANEL_LIVE, 367, 3, 61390, Forward::Send, ID_PANEL_LIVE},
    {kCaptionButton, ID_CAPTION, 467, 4, 137, Forward::Send, ID_CAPTION},
    {kRecordButton, ID_PANEL_RECORD, 365, 4, 61385, Forward::Send, ID_PANEL_RECORD},
    {kCaptureButton, ID_CAPTURE, 364, 4, 61386, Forward::Send, ID_CAPTURE},
    {kTimeShiftButton, ID_TIMESHIFT, 363, 4, 61387, Forward::Send, ID_TIMESHIFT},
    {kOptionsButton, ID_OPTIONS, 418, 3, 61402, Forward::Send, ID_OPTIONS},
    {kSignalButton, ID_PANEL_SIGNAL, 327, 1, 0, Forward::None, 0},
    {kPlayButton, ID_PANEL_PLAY_PAUSE, 184, 3, 61225, Forward::Post, ID_PANEL_PLAY_PAUSE},
    {kStopButton, 62315, 183, 3, 61227, Forward::Post, ID_STOP},
    {kPreviousButton, ID_CHANNEL_PREV, 217, 3, 61223, Forward::Post, ID_CHANNEL_PREV},
    {kNextButton, ID_CHANNEL_NEXT, 218, 3, 61229, Forward::Post, ID_CHANNEL_NEXT},
    {kCompactChannelsButton, ID_PANEL_COMPACT_CHANNELS, 457, 4, 61405, Forward::Send, ID_PANEL_COMPACT_CHANNELS},
    {kMuteButton, ID_PANEL_MUTE, 435, 3, 61248, Forward::Post, ID_MUTE},
};

constexpr UINT kPausePicture = 194;
constexpr UINT kPlayPicture = 184;
constexpr UINT kPlayTip = 61225;
constexpr UINT kPauseTip = 61226;
constexpr UINT kCaptionsOffPicture = 468;
constexpr UINT kCaptionsOnTip = 137;
constexpr UINT kCaptionsOffTip = 143;
constexpr UINT kMutedPicture = 436;
constexpr UINT kMuteTip = 61248;
constexpr UINT kUnmuteTip = 61356;
constexpr UINT kVolumeTip = 61259;
constexpr UINT kTimeBackground = 477;
// Glyphs 0-9, ":" and "/".
constexpr int kTimeDisplayGlyphs = 12;
constexpr UINT kTimeGlyphs[kTimeDisplayGlyphs] = {440, 441, 442, 443, 444, 445, 446, 447, 448, 449, 476, 475};
constexpr int kLivePage = 320;

HBITMAP LoadPlainBitmap(UINT id) {
  return static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// Borrows the screen DC for the conversion and gives it back; the caller gets the bitmap.
HBITMAP LoadPackedBitmap(UINT id) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = LoadSkinBitmap(screen, id);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

bool Exists(const CWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

// IsWindowVisible also looks at the parents, so each control counts as not shown while the panel
// itself is hidden.
bool IsShown(const CWnd* window) { return Exists(window) && window->IsWindowVisible(); }

SIZE WindowSize(const CWnd* window) {
  if (!Exists(window)) return SIZE{0, 0};
  CRect rect;
  window->GetWindowRect(&rect);
  return SIZE{rect.Width(), rect.Height()};
}

// Returns null for an id outside the table, such as a slider's, and OnCommand then leaves the
// message to the dialog.
const PanelButton* ButtonWithId(UINT id) {
  for (const PanelButton& button : kPanelButtons)
    if (button.id == id) return &button;
  return nullptr;
}

// The last mouse x the seek tooltip followed, and when.
int g_lastSeekTipX = -1;
DWORD g_lastSeekTipTick = 0;

}  // namespace

UINT PanelRefreshPeriod(int code) {
  // These two codes refresh every 800 ms; the others use the main window's period, where 0 means
  // no timer.
  if (code == kStatePlaying || code == 12) return 800;
  return PositionRefreshPeriod(code);
}

int SeekPositionUnderMouse(int x, int left, int right, int halfThumb) {
  // The thumb's centre can't reach the last few pixels at either end, so those map straight to 0
  // and 200.
  if (x <= left + halfThumb) return 0;
  if (x >= right - halfThumb) return kSeekRange;
  const int span = right - left - 2 * halfThumb;
  if (span <= 0) return 0;
  // Adding 0.5 rounds to the nearest position. For left = 100, right = 506 and halfThumb = 3 the
  // span is 400, so x = 203 gives 100 * 200 / 400 = 50.
  return (int)((double)(x - (left + halfThumb)) * kSeekRange / span + 0.5);
}

SignalImage PanelSignalImage(int flag, long level) {
  // Upper limits of levels 1-5; above the last the level is 6.
  static constexpr long kQuality[] = {4, 9, 14, 19, 24};
  static constexpr long kErrors[] = {9, 499, 999, 4999, 9999};
  static constexpr UINT kPictures[] = {327, 326, 325, 324, 321, 320};
  // The flag picks the scale on which the level is read. A level of 12 passes 4 and 9 on the first
  // scale and gives signal level 3; on the second it passes just 9 and gives level 2.
  const long* limits = flag != 0 ? kQuality : kErrors;
  int index = 0;
  while (index < 5 && level > limits[index]) ++index;
  return SignalImage{kPictures[index], index + 1};
}

BEGIN_MESSAGE_MAP(CFullControl, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_MESSAGE(WM_HSCROLL, OnHScroll)
ON_WM_TIMER()
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindow)
ON_WM_SIZE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFullControl::CFullControl() : CDialog(IDD) { m_hMainWnd = ::FindWindowW(kMainWindowClass, nullptr); }

CFullControl::~CFullControl() = default;

BOOL CFullControl::OnInitDialog() {
  CDialog::OnInitDialog();
  // Stays null when the parent is of another class. Methods that need the main window test for
  // that, and the panel then draws no bars.
  m_pMainWnd = dynamic_cast<CMenuWnd*>(GetParent());
  if (m_hMainWnd == nullptr && m_pMainWnd != nullptr) m_hMainWnd = m_pMainWnd->m_hWnd;
  // The controls must exist before the next line, which moves the volume thumb to the saved
  // position, or to 50 when none is saved.
  InitPanel();
  SetVolumeThumb((int)AfxGetApp()->GetProfileInt(u"Settings\\control", u"volume", 50));
  return TRUE;
}

void CFullControl::InitPanel() {
  RECT monitor{};
  GetWindowMonitorRects(m_hWnd, nullptr, &monitor);
  m_brush.CreateSolidBrush(RGB(0, 0, 0));
  // A change of size sends WM_SIZE, and OnSize then cuts the window's region. That works before
  // the controls exist because OnSize uses the main window's bitmaps alone.
  MoveWindow(monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top, FALSE);
  CreateControls();
  ShowControls(SW_SHOW);
}

void CFullControl::CreateControls() {
  // The tooltip window comes first, as the buttons and sliders register with it when they are
  // made.
  m_pTips = std::make_unique<CToolTipCtrl>();
  if (m_pTips->Create(this, TTS_ALWAYSTIP)) m_pTips->Activate(TRUE);

  m_pTimeDisplay = std::make_unique<CSkinNumberStatic>();
  // Created without WS_VISIBLE, like the buttons and sliders; ShowControls decides later what
  // appears.
  m_pTimeDisplay->Create(u"", WS_CHILD, CRect(0, 0, 96, 14), this);
  for (int glyph = 0; glyph < kTimeDisplayGlyphs; ++glyph)
    m_pTimeDisplay->SetDigitBitmap(glyph, LoadPlainBitmap(kTimeGlyphs[glyph]));
  CBitmap background;
  background.Attach(LoadPlainBitmap(kTimeBackground));
  m_pTimeDisplay->SetBackground(&background);
  m_pTimeDisplay->SetText(kStoppedTime);

  for (const PanelButton& art : kPanelButtons) {
    auto button = std::make_unique<CSkinButton>(0, kTransparent, art.frames);
    button->Create(u"", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, art.id);
    m_buttons[art.control] = std::move(button);
    // The tip is passed as 0 because the button isn't registered with the tooltip yet; AddTool
    // below gives it its first text.
    SetButtonPicture(art.control, art.bitmap, 0);
    if (art.tip != 0 && Exists(m_pTips.get())) m_pTips->AddTool(m_buttons[art.control].get(), art.tip);
  }
  // The signal button just displays a level, so it takes no clicks.
  m_buttons[kSignalButton]->EnableWindow(FALSE);
  CreateSliders(false);
  m_pStationTitle = CreateStationTitleLabel(this);
  // Made while something plays: the frame's texts.
  if (m_pMainWnd != nullptr && m_pMainWnd->StationTitleLabel() != nullptr) {
    CString first, second;
    m_pMainWnd->StationTitleLabel()->GetTexts(first, second);
    m_pStationTitle->SetTexts(first, second);
  }
}

void CFullControl::CreateSliders(bool seekEnabled) {
  // SetLayoutKind calls this again, so the old windows go before their objects are replaced below.
  for (CWnd* slider : {static_cast<CWnd*>(m_pSeekSlider.get()), static_cast<CWnd*>(m_pVolumeSlider.get())})
    if (Exists(slider)) slider->DestroyWindow();
  m_pSeekSlider = std::make_unique<CSkinSliderSearchCtrl>();
  m_pSeekSlider->Create(WS_CHILD | TBS_HORZ, CRect(0, 0, 10, 9), this, ID_SEEK_SLIDER);
  m_pSeekSlider->SetBitmaps(LoadPackedBitmap(203), LoadPackedBitmap(204), nullptr, kTransparent, true);
  m_pSeekSlider->SetThumbBitmaps(LoadPackedBitmap(221), LoadPackedBitmap(450));
  m_pSeekSlider->SetRange(0, kSeekRange);
  m_pSeekSlider->SetPageSize(1);
  // Disabled unless a file plays, because the thumb is of use just where there is a length to seek
  // in.
  m_pSeekSlider->EnableWindow(seekEnabled);
  // The seek tooltip shows the time under the mouse.
  if (Exists(m_pTips.get())) m_pTips->AddTool(m_pSeekSlider.get(), u"");

  m_pVolumeSlider = std::make_unique<CSkinSliderCtrl>();
  m_pVolumeSlider->Create(WS_CHILD | TBS_HORZ, CRect(0, 0, 38, 9), this, ID_VOLUME_SLIDER);
  m_pVolumeSlider->SetBitmaps(LoadPackedBitmap(205), LoadPackedBitmap(206), kTransparent, 0, 5, true);
  m_pVolumeSlider->SetThumbBitmaps(LoadPackedBitmap(221), LoadPackedBitmap(450));
  m_pVolumeSlider->SetRange(0, 50);
  m_pVolumeSlider->SetPageSize(1);
  // A rebuilt slider takes the remembered volume, so a change of kind doesn't lose it.
  m_pVolumeSlider->SetThumbPos(m_nVolumePosition);
  if (Exists(m_pTips.get())) m_pTips->AddTool(m_pVolumeSlider.get(), kVolumeTip);
}

BOOL CFullControl::DestroyWindow() {
  // The timer must stop while the window still exists, or a late tick could reach controls that
  // are gone.
  KillTimer(kPositionTimer);
  m_brush.DeleteObject();
  for (auto& button : m_buttons)
    if (Exists(button.get())) button->DestroyWindow();
  for (CWnd* control : {static_cast<CWnd*>(m_pSeekSlider.get()), static_cast<CWnd*>(m_pVolumeSlider.get()),
                        static_cast<CWnd*>(m_pTimeDisplay.get()), static_cast<CWnd*>(m_pStationTitle.get()),
                        static_cast<CWnd*>(m_pTips.get())})
    if (Exists(control)) control->DestroyWindow();
  // The objects are freed after all the child windows are destroyed. The tooltip object stays, but
  // Exists is false for it once its window is gone.
  for (auto& button : m_buttons) button.reset();
  m_pSeekSlider.reset();
  m_pVolumeSlider.reset();
  m_pTimeDisplay.reset();
  m_pStationTitle.reset();
  return CDialog::DestroyWindow();
}

CSkinButton* CFullControl::Button(int control) const {
  // Relies on the buttons being the first entries of FrameControl and on kMuteButton being the
  // last of them. The channel-list entry stays null, as the table has no row for it, so callers
  // that loop over controls must test the pointer.
  return control >= 0 && control <= kMuteButton ? m_buttons[control].get() : nullptr;
}

CWnd* CFullControl::Control(int control) const {
  // Entries after kMuteButton are not buttons and have their own members.
  if (control <= kMuteButton) return Button(control);
  switch (control) {
    case kSeekSlider: return m_pSeekSlider.get();
    case kVolumeSlider: return m_pVolumeSlider.get();
    case kTimeDisplay: return m_pTimeDisplay.get();
    case kStationTitleText: return m_pStationTitle.get();
    default: return nullptr;
  }
}

void CFullControl::SetButtonPicture(int control, UINT bitmap, UINT tip) {
  CSkinButton* button = Button(control);
  if (!Exists(button)) return;
  // A bitmap or tip of 0 leaves that part as it is, so callers can change one without the other.
  if (bitmap != 0 && m_pMainWnd != nullptr) m_pMainWnd->SetButtonBitmap(button, bitmap, kTransparent, false);
  if (tip != 0 && Exists(m_pTips.get())) m_pTips->UpdateTipText(tip, button);
}

int CFullControl::Kind() const {
  // The panel draws two bars, so the compact kind is treated as video. No caller of Kind ever sees
  // kLayoutCompact.
  if (m_pMainWnd == nullptr || m_pMainWnd->m_nLayoutKind < kLayoutAudio) return kLayoutVideo;
  return m_pMainWnd->m_nLayoutKind;
}

bool CFullControl::LivePlayer() const {
  return m_pMainWnd != nullptr && m_pMainWnd->Player() != nullptr && m_pMainWnd->Player()->IsLive();
}

bool CFullControl::FilePlayer() const {
  return m_pMainWnd != nullptr && m_pMainWnd->Player() != nullptr && m_pMainWnd->Player()->IsFile();
}

// LivePlayer comes first because it proves that the main window and its player are not null.
bool CFullControl::LiveTimeShifting() const { return LivePlayer() && m_pMainWnd->Player()->IsTimeShifting() != 0; }

void CFullControl::LayoutControls() {
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 0 || client.Height() <= 0) return;
  FrameControlSizes sizes{};
  for (int c = 0; c <= kMuteButton; ++c) sizes[c] = WindowSize(Button(c));
  // These replace or add to the measured sizes, because the signal picture, the sliders and the
  // time display have fixed sizes in the layout.
  sizes[kSignalButton] = SIZE{20, 10};
  sizes[kSeekSlider] = SIZE{0, 9};
  sizes[kVolumeSlider] = SIZE{38, 9};
  sizes[kTimeDisplay] = SIZE{96, 14};
  // The play button's own state: on WM_SHOWWINDOW the panel itself is not visible yet.
  const bool playShown = Exists(Button(kPlayButton)) && (Button(kPlayButton)->GetStyle() & WS_VISIBLE) != 0;
  // The docked flag is false, as no channel window takes room from the panel.
  const FrameLayoutInput input{Kind(), client.Width(), client.Height(), false, playShown,
                               m_nPlayStateCode == kStateConnecting, m_frame, sizes};
  const FrameLayout layout = LayoutFrameControlRects(input);
  for (int c = 0; c < kFrameControlCount; ++c) {
    CWnd* control = Control(c);
    // An empty rectangle means the control keeps its place, such as the time display while
    // connecting.
    if (!layout.rects[c] || !Exists(control)) continue;
    const RECT& r = *layout.rects[c];
    // FALSE suppresses a repaint for each move.
    control->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  }
  // Runs after the loop, because the label's ground is copied from the place where the label now
  // lies.
  PlaceStationTitleLabel(m_pStationTitle.get(), layout.stationTitleFits, Kind(), client.Width(), client.Height(),
                         m_frame, m_pMainWnd != nullptr ? &m_pMainWnd->FrameBitmapsNow() : nullptr);
}

void CFullControl::ShowControls(int show) {
  CRect client;
  GetClientRect(&client);
  const bool live = LivePlayer();
  const bool shifting = LiveTimeShifting();
  const bool nothingPlays = m_pMainWnd == nullptr || m_pMainWnd->Player() == nullptr;
  const bool hasPicture = m_pMainWnd != nullptr && m_pMainWnd->HasVideo();
  // Read before the loop below shows or hides anything, since the rules for play and stop depend
  // on the earlier state.
  const bool playWasVisible = IsShown(Button(kPlayButton));
  // The frame's rules as for a normal window, then the panel's own.
  const FrameShowInput input{Kind(), show, 0, client.Width(), playWasVisible, live, shifting, hasPicture};
  const FrameShow next = FrameControlVisibility(input);
  for (int c = 0; c < kFrameControlCount; ++c) {
    CWnd* control = Control(c);
    // Unchanged entries are skipped so that a control keeps its own state.
    if (c == kChannelListButton || next.controls[c] == ControlShow::Unchanged || !Exists(control)) continue;
    control->ShowWindow(next.controls[c] == ControlShow::Show ? SW_SHOW : SW_HIDE);
  }
  if (show == SW_SHOW && Kind() != kLayoutFile) {
    CSkinButton* play = Button(kPlayButton);
    CSkinButton* stop = Button(kStopButton);
    // Unlike the frame, the panel also shows play when nothing plays. With a live channel, no time
    // shift and play hidden before, stop shows instead.
    const bool playShows = playWasVisible || shifting || nothingPlays;
    play->ShowWindow(playShows ? SW_SHOW : SW_HIDE);
    play->EnableWindow(playShows);
    stop->ShowWindow(playShows ? SW_HIDE : SW_SHOW);
  }
  if (show == SW_SHOW && live) Button(kTimeShiftButton)->ShowWindow(SW_SHOW);
  Button(kFullScreenButton)->EnableWindow(FALSE);
  m_pSeekSlider->EnableWindow(FilePlayer());
  m_pVolumeSlider->SetThumbPos(m_nVolumePosition);
}

void CFullControl::SetLayoutKind(int kind) {
  // The compact and audio kinds are ignored here, so the panel keeps the look it had.
  if (kind < kLayoutFile || !Exists(this)) return;
  const bool file = kind == kLayoutFile;
  // The sliders are rebuilt first, so the layout at the end moves the new windows and not the
  // destroyed ones.
  CreateSliders(file);
  SetButtonPicture(kLiveButton, 367, 0);
  SetButtonPicture(kTrayButton, 180, 0);
  SetButtonPicture(kMaximiseButton, 177, 0);
  SetButtonPicture(kExitButton, 176, 0);
  SetButtonPicture(kRecordButton, 365, 0);
  SetButtonPicture(kTimeShiftButton, 363, 0);
  SetButtonPicture(kCompactChannelsButton, 457, 0);
  SetButtonPicture(kOptionsButton, 418, 0);
  for (int c : {kLiveButton, kCaptureButton, kFullScreenButton, kCompactChannelsButton, kOptionsButton})
    Button(c)->ShowWindow(SW_SHOW);
  m_pTimeDisplay->ShowWindow(SW_SHOW);
  if (file) {
    SetButtonPicture(kPlayButton, kPlayPicture, 0);
    SetButtonPicture(kStopButton, 371, 0);
    Button(kPlayButton)->ShowWindow(SW_SHOW);
    Button(kStopButton)->ShowWindow(SW_SHOW);
    Button(kFullScreenButton)->EnableWindow(FALSE);
    // Capturing needs a picture, and an audio file has none.
    Button(kCaptureButton)->EnableWindow(m_pMainWnd != nullptr && m_pMainWnd->HasVideo());
    SetButtonPicture(kPreviousButton, 387, 61389);
    SetButtonPicture(kNextButton, 388, 61388);
    Button(kRecordButton)->ShowWindow(SW_HIDE);
    Button(kTimeShiftButton)->ShowWindow(SW_HIDE);
  } else {
    Button(kPlayButton)->ShowWindow(SW_HIDE);
    Button(kStopButton)->ShowWindow(SW_HIDE);
    SetButtonPicture(kStopButton, 183, 0);
    Button(kStopButton)->ShowWindow(SW_SHOW);
    SetButtonPicture(kPreviousButton, 217, 61223);
    SetButtonPicture(kNextButton, 218, 61229);
    // Play can be used on a live channel just while it is played with a delay.
    Button(kPlayButton)->EnableWindow(LiveTimeShifting());
    for (int c : {kRecordButton, kCaptureButton, kTimeShiftButton}) Button(c)->ShowWindow(SW_SHOW);
    for (int c : {kRecordButton, kTimeShiftButton, kFullScreenButton}) Button(c)->EnableWindow(TRUE);
  }
  // Comes last because the layout reads the buttons' sizes and whether play is shown, both of
  // which may have changed above.
  LayoutControls();
}

void CFullControl::SetPlayState(int code) {
  // Stored before the window test, so the state is kept even when the panel has no window.
  m_nPlayStateCode = code;
  if (!Exists(this)) return;
  if (code == kStateStoppedHidden || code == kStateStopped) {
    KillTimer(kPositionTimer);
    // Hidden while the text changes and then shown again, so the display is drawn afresh with the
    // stopped time.
    m_pTimeDisplay->ShowWindow(SW_HIDE);
    m_pTimeDisplay->SetText(kStoppedTime);
    m_pTimeDisplay->ShowWindow(SW_SHOW);
    m_pSeekSlider->SetThumbPos(0);
    SetStationTitle(CString(), CString());
    return;
  }
  const UINT period = PanelRefreshPeriod(code);
  if (period == 0) KillTimer(kPositionTimer);
  else StartPositionTimer(period);
}

// Only a file, or live television played back from the time-shift ring, has a position to show.
void CFullControl::StartPositionTimer(UINT periodMs) {
  // SetTimer with the same id replaces the running timer, so a new state changes the period and
  // doesn't add a second timer.
  if (FilePlayer() || LiveTimeShifting()) SetTimer(kPositionTimer, periodMs, nullptr);
}

void CFullControl::SetMediaLength(LONGLONG length) {
  m_llMediaLength = length;
  // The text is kept because each tick of the timer joins it to the current position.
  m_strMediaLength = MediaLengthText(length);
  if (!Exists(this)) return;
  // A length of 0 means there is nothing to seek in.
  m_pSeekSlider->EnableWindow(length != 0);
  m_pTimeDisplay->EnableWindow(length != 0);
}

void CFullControl::UpdatePositionText() {
  if (m_pMainWnd == nullptr || !Exists(this)) return;
  CPlaybackPlayer* player = m_pMainWnd->Player();
  // Without a player the position counts as 0.
  const LONGLONG position = player != nullptr ? player->GetCurrentPosition() : 0;
  m_pTimeDisplay->SetText(PositionText(position, m_strMediaLength));
  // A negative result means there is no place for the thumb, which then stays where it is.
  if (const int thumb = SeekThumbFor(position, m_llMediaLength); thumb >= 0) m_pSeekSlider->SetThumbPos(thumb);
}

void CFullControl::SetVolumeThumb(int position) {
  // Remembered even without a slider, so that CreateSliders and ShowControls can apply it later.
  m_nVolumePosition = position;
  if (Exists(m_pVolumeSlider.get())) m_pVolumeSlider->SetThumbPos(position);
}

void CFullControl::SetMuteButton(int muted) {
  SetButtonPicture(kMuteButton, muted ? kMutedPicture : 435, muted ? kUnmuteTip : kMuteTip);
}

void CFullControl::SetCaptionButton(int on) {
  SetButtonPicture(kCaptionButton, on ? 467 : kCaptionsOffPicture, on ? kCaptionsOnTip : kCaptionsOffTip);
}

void CFullControl::SetPlayButton(bool playing) {
  CSkinButton* play = Button(kPlayButton);
  CSkinButton* stop = Button(kStopButton);
  // A disabled panel keeps its buttons as they are.
  if (!Exists(play) || !IsWindowEnabled()) return;
  // Play hides while its picture changes, and each branch below then shows what belongs there. The
  // last branch leaves it hidden, with stop in its place.
  play->ShowWindow(SW_HIDE);
  SetButtonPicture(kPlayButton, playing ? kPausePicture : kPlayPicture, playing ? kPauseTip : kPlayTip);
  if (Kind() == kLayoutFile) {
    play->ShowWindow(SW_SHOW);
    stop->ShowWindow(SW_SHOW);
  } else if (LiveTimeShifting() || m_pMainWnd == nullptr || m_pMainWnd->Player() == nullptr) {
    play->ShowWindow(SW_SHOW);
    stop->ShowWindow(SW_HIDE);
  } else {
    stop->ShowWindow(SW_SHOW);
  }
}

void CFullControl::SetSignalLevel(int flag, long level) {
  CSkinButton* button = Button(kSignalButton);
  if (!Exists(button) || m_pMainWnd == nullptr) return;
  m_pMainWnd->SetButtonBitmap(button, PanelSignalImage(flag, level).bitmapId, kTransparent, false);
  button->Invalidate(FALSE);
}

void CFullControl::SetStationTitle(const CString& first, const CString& second) {
  if (Exists(m_pStationTitle.get())) m_pStationTitle->SetTexts(first, second);
}

void CFullControl::SetLivePageFlag(int page, int shown) {
  CSkinButton* live = Button(kLiveButton);
  // A report with shown at 0 is ignored, so the latch keeps its last state. Otherwise the button
  // latches for one page and is released for the others.
  if (live == nullptr || shown == 0) return;
  live->m_bLatched = page == kLivePage;
  if (Exists(live)) live->Invalidate(FALSE);
}

BOOL CFullControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A control's notification carries its window in lParam. Menu and accelerator commands have 0
  // there and go to the dialog.
  const PanelButton* button = lParam != 0 && HIWORD(wParam) == BN_CLICKED ? ButtonWithId(LOWORD(wParam)) : nullptr;
  if (button == nullptr) return CDialog::OnCommand(wParam, lParam);
  if (button->forward == Forward::Send) ::SendMessageW(m_hMainWnd, WM_COMMAND, button->command, 0);
  else if (button->forward == Forward::Post) ::PostMessageW(m_hMainWnd, WM_COMMAND, button->command, 0);
  // Also reached by buttons that forward nothing, whose clicks count as handled.
  return TRUE;
}

void CFullControl::OnPaint() {
  // Created before the test below because its constructor validates the window; without that,
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (m_pMainWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int kind = Kind();
  const bool file = kind == kLayoutFile;
  // The controls paint into the same picture as the bars, in the frame's order.
  auto paintControls = [&](HDC memory) {
    CDC* mem = CDC::FromHandle(memory);
    auto button = [&](int c) {
      if (CSkinButton* b = Button(c); IsShown(b)) b->PaintToParentDC(mem);
    };
    for (int c : {kSignalButton, kExitButton, kTrayButton, kMaximiseButton, kFullScreenButton}) button(c);
    if (IsShown(m_pTimeDisplay.get())) m_pTimeDisplay->PaintToParentDC(mem);
    button(kLiveButton);
    button(kCaptionButton);
    // Painted later means on top. Outside the file kind the two share one place, so the order
    // matters there.
    button(file ? kPlayButton : kStopButton);
    button(file ? kStopButton : kPlayButton);
    for (int c : {kPreviousButton, kNextButton, kMuteButton}) button(c);
    // A disabled capture button is left out, and the bare bar shows in its place.
    if (Button(kCaptureButton)->IsWindowEnabled()) button(kCaptureButton);
    button(kCompactChannelsButton);
    if (!file) {
      button(kRecordButton);
      button(kTimeShiftButton);
    }
    button(kOptionsButton);
    if (IsShown(m_pVolumeSlider.get())) m_pVolumeSlider->PaintToParentDC(mem);
    if (IsShown(m_pSeekSlider.get())) m_pSeekSlider->PaintToParentDC(mem);
  };
  PaintFrameBars(dc.m_hDC, kind, client.Width(), client.Height(), m_frame, m_pMainWnd->FrameBitmapsNow(),
                 paintControls);
  // The label is a window of its own, so it is redrawn after the bars were copied over its area.
  if (IsShown(m_pStationTitle.get())) m_pStationTitle->Invalidate(FALSE);
}

HBRUSH CFullControl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // The base class's brush is dropped in favour of the panel's black one.
  return static_cast<HBRUSH>(m_brush.GetSafeHandle());
}

// Only the two bars are left of the window: the picture shows between them.
void CFullControl::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_pMainWnd == nullptr || cx <= 0 || cy <= 0) return;
  const FrameBitmaps& b = m_pMainWnd->FrameBitmapsNow();
  UniqueGdiObject<HRGN> region = BuildFrameRegionFromPieces(
      Kind(), cx, cy, m_frame, FrameShapePieces{b.topLeft.Get(), b.topRight.Get(), b.bottomLeft.Get(), b.bottomRight.Get()});
  // Without a new region the window keeps the one it has.
  if (!region) return;
  UniqueGdiObject<HRGN> middle(CreateRectRgn(0, m_frame.top, cx, cy - m_frame.bottom));
  // At 1920 x 1080 with the stated metrics this removes y = 23 to 1018 and leaves both bars. Once
  // SetWindowRgn has taken the region the system owns it, which is why it is released and not
  // freed.
  CombineRgn(region.Get(), region.Get(), middle.Get(), RGN_DIFF);
  ::SetWindowRgn(m_hWnd, region.Release(), TRUE);
}

LRESULT CFullControl::OnShowWindow(WPARAM wParam, LPARAM) {
  if (wParam != 0) {
    // Placed before they are shown, so the controls don't appear at their old positions.
    LayoutControls();
    ShowControls(SW_SHOW);
  }
  return Default();
}

LRESULT CFullControl::OnHScroll(WPARAM wParam, LPARAM lParam) {
  const int code = LOWORD(wParam);
  // The short cast keeps the sign of the 16-bit position.
  const int position = (short)HIWORD(wParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  const bool seek = from != nullptr && Exists(m_pSeekSlider.get()) && from == m_pSeekSlider->m_hWnd;
  const bool volume = from != nullptr && Exists(m_pVolumeSlider.get()) && from == m_pVolumeSlider->m_hWnd;
  if (code == SB_THUMBTRACK) {
    if (seek) {
      // The timer stops during a drag, or its next tick would pull the thumb back to the playing
      // position.
      if (m_llMediaLength != 0) KillTimer(kPositionTimer);
      ::PostMessageW(m_hMainWnd, WM_SEEK_SLIDER, position, 0);
    } else if (volume) {
      ::PostMessageW(m_hMainWnd, WM_SET_VOLUME, position, 0);
    }
  } else if (code == SB_ENDSCROLL) {
    if (seek) {
      // Applying the stored state again restarts the timer that the drag stopped, or resets the
      // display when playback has stopped.
      SetPlayState(m_nPlayStateCode);
      ::PostMessageW(m_hMainWnd, WM_SEEK_SLIDER, position, 0);
    } else if (volume) {
      ::PostMessageW(m_hMainWnd, WM_SET_VOLUME, position, 0);
    }
  }
  return Default();
}

void CFullControl::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kPositionTimer) UpdatePositionText();
  else CDialog::OnTimer(nIDEvent);
}

LRESULT CFullControl::OnMouseWheel(WPARAM wParam, LPARAM) {
  // The sign alone counts: 120 and 240 both raise the volume by one command, and -120 lowers it by
  // one.
  const short delta = (short)HIWORD(wParam);
  ::PostMessageW(m_hMainWnd, WM_COMMAND, delta < 1 ? ID_VOLUME_DOWN : ID_VOLUME_UP, 0);
  return TRUE;
}

// A right click on the panel or its buttons opens the main window's menu, as
// one on the picture under it does; not while a modal window holds it off.
LRESULT CFullControl::OnContextMenu(WPARAM wParam, LPARAM lParam) {
  if (::IsWindowEnabled(m_hMainWnd)) ::SendMessageW(m_hMainWnd, WM_CONTEXTMENU, wParam, lParam);
  return 0;
}

// Its keys are the main window's, Alt+F4 too; so is the close the window
// manager makes of Alt+F4 while the panel is the active window.
void CFullControl::OnClose() { ::PostMessageW(m_hMainWnd, WM_CLOSE, 0, 0); }

BOOL CFullControl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_MOUSEMOVE && Exists(m_pTips.get())) {
    const DWORD now = GetTickCount();
    // The text is rebuilt just when the mouse has moved sideways and 100 ms have passed. The
    // unsigned subtraction stays right when the tick count wraps: 0x60 - 0xFFFFFFF0 gives 112.
    if (m_llMediaLength != 0 && Exists(m_pSeekSlider.get()) && pMsg->hwnd == m_pSeekSlider->m_hWnd &&
        pMsg->pt.x != g_lastSeekTipX && now - g_lastSeekTipTick >= kSeekTipIntervalMs) {
      CRect slider;
      m_pSeekSlider->GetWindowRect(&slider);
      const int position = SeekPositionUnderMouse(pMsg->pt.x, slider.left, slider.right, kHalfThumbWidth);
      // Multiplying before dividing keeps the precision, and the LONGLONG length makes it 64-bit
      // arithmetic. Position 50 gives a quarter of the length.
      m_pTips->UpdateTipText(MediaLengthText(position * m_llMediaLength / kSeekRange), m_pSeekSlider.get());
      g_lastSeekTipX = pMsg->pt.x;
      g_lastSeekTipTick = now;
    }
    // Relayed after the update, so a tooltip that appears now has the new text.
    m_pTips->RelayEvent(pMsg);
  }
  // Keys act as in the main window, which takes the focus back.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) {
    ::SetFocus(m_hMainWnd);
    ::PostMessageW(m_hMainWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
    // TRUE ends the handling here, so the dialog doesn't see the key. Its own handling would let
    // Escape or Enter close the panel.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}
