// The main window's shell: creation, destruction, the tuner library and its
// device changes, and the requests of a second start.
#include "MenuWnd.h"

#include <shlobj.h>

#include <algorithm>

#include "BaseVideoPlayer.h"
#include "Darv_1Seg.h"
#include "DlgChannel.h"
#include "DlgRadioChannel.h"
#include "DebugTrace.h"
#include "FullControl.h"
#include "MainWindowMessages.h"
#include "NullWnd.h"
#include "SkinButton.h"
#include "SkinNumberStatic.h"
#include "SkinScrollStatic.h"
#include "SkinSliderCtrl.h"
#include "SkinSliderSearchCtrl.h"
#include "Paths.h"
#include "QuarnApp.h"
#include "SystemTray.h"
#include "WindowMonitors.h"
#include "resource.h"
#include "user/remote_messages.h"

namespace {

// Each DMB_ call in this file names this slot, so opening, the presence checks and closing all
// concern the same tuner.
constexpr int kTunerSlot = 0;
// OnCopyData drops a path to open that arrives 2000 ms or less after the previous accepted
// hand-over.
constexpr DWORD kOpenRequestGuardMs = 2000;
// At most 1 + 101 opening tries after the tuner came back, 10 ms apart.
constexpr int kReopenFailuresAllowed = 100;
// The wait between failed tries, spent in Sleep on the window's own thread: no message is handled
// meanwhile.
constexpr DWORD kReopenRetryMs = 10;
// Waited once after a successful reopening, also on the window's thread, so the window stands
// still for a second before the device-change handler returns.
constexpr DWORD kReopenSettleMs = 1000;
// What the window takes from other processes.
constexpr UINT kRemoteMessages[] = {WM_NULL, WM_PING_INSTANCE, WM_RESTORE_FROM_TRAY, WM_COPYDATA, WM_CHECK_UPDATE};
// The longest path a second start may hand over, in characters with its NUL.
constexpr DWORD kMaxCopyDataChars = 32768;

// The module the cursor and the accelerator table are loaded from; null when there is no MFC
// application object.
HINSTANCE ProgramInstance() { return AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr; }

// Sent, not posted: the scan dialog returns only once its scan thread has
// ended, so the tuner is never closed under a running scan.
void CancelRunningScan() {
  // The dialog is found by its window class, so no pointer to it has to be kept. Without one
  // FindWindowW gives null and nothing is sent, which lets callers use this whether or not a scan
  // runs.
  if (HWND scan = FindWindowW(kScanWindowClass, nullptr)) SendMessageW(scan, WM_COMMAND, IDCANCEL, 0);
}

}  // namespace

// CFrameWnd is the first base and the only one named here: MFC's run-time class information
// follows a single chain, and the other two bases take no part in it.
IMPLEMENT_DYNAMIC(CMenuWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMenuWnd, CFrameWnd)
// Shell.
ON_WM_CREATE()
ON_WM_DEVICECHANGE()
ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
ON_WM_COPYDATA()
ON_WM_TIMER()
ON_MESSAGE(WM_PING_INSTANCE, OnPingInstance)
ON_MESSAGE(WM_TUNER_REMOVED, OnTunerRemoved)
ON_MESSAGE(WM_GRAPH_NOTIFY, OnGraphNotifyMessage)
ON_MESSAGE(WM_CHECK_UPDATE, OnCheckUpdateMessage)
// Frame.
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
ON_WM_SIZE()
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
ON_MESSAGE(WM_REDRAW_BACKGROUND, OnRedrawBackground)
ON_MESSAGE(WM_TUNER_SYNC_LOST, OnTunerSyncLost)
ON_MESSAGE(WM_CHANNEL_PAGE_CHANGED, OnChannelPageMessage)
// Playback.
ON_MESSAGE(WM_AFTER_PLAYBACK_CHANGE, OnAfterPlaybackChange)
// Recording.
ON_COMMAND(ID_RECORD, OnRecordCommand)
ON_COMMAND(ID_RECORD_STOP, OnRecordStopCommand)
ON_COMMAND(ID_PANEL_RECORD, OnPanelRecordCommand)
ON_COMMAND(ID_PANEL_LIVE, OnPanelLiveCommand)
ON_COMMAND(ID_TIMESHIFT, OnTimeShiftCommand)
ON_MESSAGE(WM_ADD_RESERVATION, OnAddReservationMessage)
ON_MESSAGE(WM_SHOW_RESERVATIONS, OnShowReservationsMessage)
ON_MESSAGE(WM_RESERVATIONS_CHANGED, OnReservationsChangedMessage)
ON_MESSAGE(WM_SET_PROGRAM_TITLE, OnSetProgramTitleMessage)
ON_MESSAGE(WM_IMPORT_QUEUED_IEPG, OnImportQueuedIepg)
// Viewing: play lists and opening.
ON_MESSAGE(WM_DROPFILES, OnDropFiles)
ON_MESSAGE(WM_OPEN_PATH, OnOpenPathMessage)
ON_MESSAGE(WM_PLAY_CURRENT_ITEM, OnPlayCurrentItemMessage)
ON_MESSAGE(WM_FILE_PAST_END, OnFilePastEnd)
ON_MESSAGE(WM_PLAY_FILE, OnPlayFileMessage)
ON_MESSAGE(WM_OPEN_FILES, OnOpenFilesMessage)
ON_MESSAGE(WM_OPEN_FILES_ALT, OnOpenFilesMessage)
ON_MESSAGE(WM_STOP_FILE_PLAYBACK, OnStopFilePlaybackMessage)
ON_COMMAND(ID_OPEN_FILES, OnOpenFilesCommand)
// Viewing: sound, picture, rate and seeking.
ON_COMMAND(ID_VOLUME_UP, OnVolumeUp)
ON_COMMAND(ID_VOLUME_DOWN, OnVolumeDown)
ON_COMMAND(ID_MUTE, OnMuteCommand)
ON_COMMAND(ID_PANEL_MUTE, OnPanelMute)
ON_MESSAGE(WM_SET_VOLUME, OnSetVolumeMessage)
ON_COMMAND_RANGE(ID_BRIGHTNESS_UP, ID_CONTRAST_DOWN, OnPictureStep)
ON_COMMAND(ID_PICTURE_RESET, OnPictureReset)
ON_MESSAGE(WM_VIDEO_ADJUST_CHANGED, OnVideoAdjustChanged)
ON_COMMAND_RANGE(ID_SEEK_TO_START, ID_SEEK_TO_MIDDLE, OnSeekCommand)
ON_COMMAND_RANGE(ID_SEEK_TO_END, ID_SEEK_TO_END, OnSeekCommand)
ON_COMMAND_RANGE(ID_SEEK_FORWARD_CUSTOM, ID_SEEK_BACK_CUSTOM, OnSeekCommand)
ON_COMMAND_RANGE(ID_SEEK_BACK_MIDDLE, ID_SEEK_FORWARD_MIDDLE, OnSeekCommand)
ON_MESSAGE(WM_SEEK_SLIDER, OnSeekSliderMessage)
ON_COMMAND(ID_STEP_FRAME, OnStepFrame)
ON_COMMAND(ID_SPEED_UP, OnSpeedUp)
ON_COMMAND(ID_SPEED_DOWN, OnSpeedDown)
ON_COMMAND(ID_SPEED_NORMAL, OnSpeedNormal)
ON_COMMAND_RANGE(ID_REVERSE_HALF, ID_REVERSE_HALF, OnReverse)
ON_COMMAND_RANGE(ID_REVERSE_4X, ID_REVERSE_1X, OnReverse)
ON_COMMAND_RANGE(ID_REVERSE_8X, ID_REVERSE_8X, OnReverse)
ON_COMMAND(ID_REPEAT, OnRepeat)
ON_COMMAND(ID_REPEAT_BUTTON, OnRepeat)
// Viewing: window, screen modes, shape, flips, dual mono, captions.
ON_COMMAND(ID_ALWAYS_ON_TOP, OnAlwaysOnTop)
ON_COMMAND(ID_ON_TOP_WHILE_PLAYING, OnOnTopWhilePlaying)
ON_COMMAND(ID_KEEP_SCREEN_MODE, OnKeepScreenMode)
ON_COMMAND_RANGE(ID_VIEW_NORMAL_SIZE, ID_VIEW_DOUBLE_SIZE, OnViewSize)
ON_MESSAGE(WM_SIZE_NORMAL, OnSizeNormalMessage)
ON_MESSAGE(WM_SIZE_DOUBLE, OnSizeDoubleMessage)
ON_COMMAND(ID_MAXIMIZE, OnMaximize)
ON_COMMAND(ID_PANEL_MAXIMIZE, OnPanelMaximize)
ON_COMMAND(ID_FULL_SCREEN, OnFullScreen)
ON_MESSAGE(WM_TOGGLE_FULL_SCREEN, OnToggleFullScreenMessage)
ON_MESSAGE(WM_SET_FULL_SCREEN, OnSetFullScreenMessage)
ON_COMMAND(ID_ESCAPE_FULL_SCREEN, OnEscapeFullScreen)
ON_COMMAND(ID_TOGGLE_SKIN_LAYOUT, OnToggleSkinLayout)
ON_COMMAND(ID_MINIMIZE, OnMinimize)
ON_COMMAND_RANGE(ID_RATIO_4_3, ID_RATIO_16_9, OnRatio)
ON_COMMAND_RANGE(ID_RATIO_NORMAL, ID_RATIO_NORMAL, OnRatio)
ON_MESSAGE(WM_SET_SCREEN_RATIO, OnSetScreenRatioMessage)
ON_MESSAGE(WM_SET_SCREEN_RATIO_MODE, OnSetScreenRatioModeMessage)
ON_MESSAGE(WM_VIDEO_SIZE_CHANGED, OnVideoSizeChangedMessage)
ON_COMMAND_RANGE(ID_FLIP_INPUT, ID_FLIP_OUTPUT, OnFlip)
ON_COMMAND_RANGE(ID_DUAL_MONO_BOTH, ID_DUAL_MONO_MAIN, OnDualMono)
ON_COMMAND_RANGE(ID_DUAL_MONO_SUB, ID_DUAL_MONO_SUB, OnDualMono)
ON_COMMAND(ID_CAPTION, OnCaption)
ON_COMMAND(ID_CAPTION_OVERLAY, OnCaptionOverlay)
ON_COMMAND(ID_VIDEO_WINDOW_CHILD, OnVideoWindowChild)
ON_COMMAND_RANGE(ID_PANEL_SEEK_BACK, ID_PANEL_SIZE_DOUBLE, OnPanelPost)
ON_COMMAND_RANGE(ID_PANEL_FULL_SCREEN, ID_PANEL_FULL_SCREEN, OnPanelPost)
// Viewing: tray and options.
ON_COMMAND(ID_HIDE_TO_TRAY, OnHideToTray)
ON_COMMAND(ID_PANEL_TRAY, OnPanelTray)
ON_COMMAND(ID_TRAY_ICON_ONLY, OnTrayIconOnly)
ON_MESSAGE(WM_MINIMIZE_TO_TRAY, OnMinimizeToTray)
ON_MESSAGE(WM_RESTORE_FROM_TRAY, OnRestoreFromTray)
ON_COMMAND(ID_OPTIONS, OnOptions)
ON_MESSAGE(WM_OPTIONS_APPLIED, OnOptionsApplied)
ON_MESSAGE(WM_SHOW_SOURCE_PROPERTIES, OnShowVideoDecoderProperties)
ON_MESSAGE(WM_SHOW_FILTER_PROPERTIES, OnShowAudioDecoderProperties)
// Commands: playback and channels.
ON_COMMAND(ID_PLAY, OnPlayCommand)
ON_COMMAND(ID_PAUSE, OnPauseCommand)
ON_COMMAND(ID_PLAY_PAUSE, OnPauseCommand)
ON_COMMAND(ID_STOP, OnStopCommand)
ON_COMMAND(ID_FILE_CLOSE, OnFileCloseCommand)
ON_COMMAND_RANGE(ID_CHANNEL_FIRST, ID_CHANNEL_LAST, OnChannelRange)
ON_COMMAND_RANGE(ID_IGNORED_FIRST, ID_IGNORED_LAST, OnIgnoredRange)
ON_COMMAND(ID_CHANNEL_NEXT, OnChannelNext)
ON_COMMAND(ID_CHANNEL_PREV, OnChannelPrev)
ON_COMMAND(ID_PLAY_LAST_CHANNEL, OnPlayLastChannel)
ON_COMMAND(ID_CHANNEL_SCAN, OnChannelScan)
ON_COMMAND(ID_CAPTURE, OnCaptureCommand)
ON_COMMAND(ID_COPY_PICTURE, OnCopyPictureCommand)
ON_COMMAND(ID_HELP_FILE, OnHelp)
ON_COMMAND(ID_ABOUT, OnAbout)
ON_COMMAND(32816, OnIgnoredCommand)
ON_COMMAND(32818, OnIgnoredCommand)
ON_COMMAND(32819, OnIgnoredCommand)
ON_COMMAND(32877, OnIgnoredCommand)
ON_COMMAND(32955, OnIgnoredCommand)
// Commands: the frame's and the panel's buttons.
ON_COMMAND(ID_PANEL_EXIT, OnPanelExit)
ON_COMMAND(ID_PANEL_STOP, OnPanelStop)
ON_COMMAND(ID_PANEL_PLAY_PAUSE, OnPanelPlayPause)
ON_COMMAND(ID_PANEL_MENU, OnPanelMenu)
// Channel windows.
ON_COMMAND(ID_CHANNEL_LIST, OnChannelListCommand)
ON_COMMAND(ID_PANEL_CHANNEL_LIST, OnChannelListCommand)
ON_COMMAND(ID_SHOW_FILE_PAGE, OnShowFilePage)
ON_COMMAND(ID_PANEL_COMPACT_CHANNELS, OnCompactChannels)
ON_MESSAGE(WM_CLOSE_CHANNEL_POPUP, OnCloseChannelPopup)
ON_MESSAGE(WM_CHANNELS_CHANGED, OnChannelsChanged)
// Commands: the update rules, one entry per command that has one.
ON_UPDATE_COMMAND_UI(ID_PLAY, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_PAUSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_CHANNEL_SCAN, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_CHANNEL_LIST, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_REPEAT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_REPEAT_BUTTON, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SPEED_UP, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SPEED_DOWN, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_BACK_CUSTOM, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_FORWARD_CUSTOM, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_BACK_MIDDLE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_FORWARD_MIDDLE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_RECORD, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_TIMESHIFT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_KEEP_SCREEN_MODE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_VIEW_NORMAL_SIZE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_VIEW_DOUBLE_SIZE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_MAXIMIZE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FULL_SCREEN, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_TOGGLE_SKIN_LAYOUT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_ALWAYS_ON_TOP, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_ON_TOP_WHILE_PLAYING, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_RATIO_NORMAL, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_RATIO_4_3, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_RATIO_16_9, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FLIP_INPUT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FLIP_OUTPUT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_OPTIONS, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_ABOUT, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_CAPTURE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_COPY_PICTURE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_MUTE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_VOLUME_UP, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_VOLUME_DOWN, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_DUAL_MONO_BOTH, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_DUAL_MONO_MAIN, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_DUAL_MONO_SUB, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_CAPTION_OVERLAY, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_TO_START, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_TO_MIDDLE, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_SEEK_TO_END, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_STEP_FRAME, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(32816, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(32818, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(32819, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(32877, OnUpdateCommand)
ON_UPDATE_COMMAND_UI(32961, OnUpdateCommand)
// Commands: private messages.
ON_MESSAGE(WM_PLAY_PAUSE, OnPlayPauseMessage)
ON_MESSAGE(WM_PLAY_PAUSE_ALT, OnPlayPauseMessage)
ON_MESSAGE(WM_CAPTURE_PICTURE, OnCapturePictureMessage)
ON_MESSAGE(WM_COPY_PICTURE, OnCopyPictureMessage)
ON_MESSAGE(WM_SNAPSHOT_SAVED, OnSnapshotSaved)
ON_MESSAGE(WM_CAPTION_TIMEOUT, OnCaptionTimeout)
ON_MESSAGE(WM_ASK_CHANNEL_SCAN, OnAskChannelScan)
ON_MESSAGE(WM_SHOW_CONTEXT_MENU, OnShowContextMenuMessage)
ON_MESSAGE(WM_CONTEXT_MENU_AT, OnContextMenuAtMessage)
// Commands: the mouse and the keys.
ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
ON_MESSAGE(WM_RBUTTONUP, OnRButtonUp)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
ON_MESSAGE(WM_MOUSEWHEEL, OnMouseWheel)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
ON_MESSAGE(WM_KEYUP, OnKeyUp)
ON_MESSAGE(WM_MOVE, OnMove)
ON_MESSAGE(WM_MOVING, OnMoving)
ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
ON_MESSAGE(WM_SIZING, OnSizing)
ON_MESSAGE(WM_HSCROLL, OnHScroll)
ON_MESSAGE(WM_NCPAINT, OnNcPaint)
END_MESSAGE_MAP()

CMenuWnd::CMenuWnd(int) {}

// Defaulted here and not in the header, because the unique_ptr members point to classes the header
// only declares. Deleting them needs the full types, which this file's includes supply; a new
// member of that kind needs its include here too.
CMenuWnd::~CMenuWnd() = default;

// With a class name already set, MFC does not put in its own default frame class. The class must
// have been registered before the window is created, or creation fails.
BOOL CMenuWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = kMainWindowClass;
  // An assignment, so extended styles passed in are dropped. WS_EX_ACCEPTFILES is what makes
  // dropped files arrive as WM_DROPFILES, which the message map gives to OnDropFiles.
  cs.dwExStyle = WS_EX_ACCEPTFILES;
  return CFrameWnd::PreCreateWindow(cs);
}

// Runs after the window's last message. The application's pointer is cleared first, because
// CFrameWnd's version deletes this object: no member may be touched after that call.
void CMenuWnd::PostNcDestroy() {
  CQuarnApp* app = GetQuarnApp();
  // Only the window the application still points to clears the pointer and the ready flag; if
  // another one has taken its place, both stay as they are.
  if (app != nullptr && app->m_pMenuWnd == this) {
    app->m_pMenuWnd = nullptr;
    app->m_bMainWndReady = 0;
  }
  CFrameWnd::PostNcDestroy();
}

void CMenuWnd::GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d) {
  GetQuarnApp()->GetVersionNumbers(text, a, b, c, d);
}

// The order matters: settings before the frame that is placed from them, the program folder before
// the data folder, the skin before the controls are shown, and the tuner before the lists.
// Returning -1 anywhere ends the window's creation.
int CMenuWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_hMainWnd = m_hWnd;
  // Other processes may ping it, hand it a path or ask for the update check;
  // the private messages that carry pointers stay within the player.
  PelkoTakeRemoteMessages(m_hWnd, kRemoteMessages, (int)std::size(kRemoteMessages));

  // Cleared before the monitors are enumerated. The callback gets 0 as its data, so it is not
  // handed this window and has to reach it some other way.
  std::fill(std::begin(m_nOverlay), std::end(m_nOverlay), 0);
  m_nOverlayCount = 0;
  EnumDisplayMonitors(nullptr, nullptr, MonitorEnumProc, 0);

  LoadSettings();
  RestoreWindowFrame();
  m_strProgramFolder = CQuarnApp::GetProgramFolder();
  m_hDragCursor = LoadCursorW(ProgramInstance(), MAKEINTRESOURCEW(IDC_DRAG));
  // The user's setting, switched on only while the window is dragged.
  SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &m_bSavedDragFullWindows, 0);
  // Needs m_strProgramFolder from above, which it falls back to when the documents folder cannot
  // be found.
  SetDataFolder();

  ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
  // CFrameWnd adds the sunken client edge while the window is being created, so it can only be
  // taken off afterwards. The other extended styles stay, WS_EX_ACCEPTFILES among them.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetExStyle() & ~WS_EX_CLIENTEDGE);
  SetWindowText(u"Pelko");
  SetTitle(u"Pelko");

  // The layout kind has not been chosen yet at this point; the same call near the end of this
  // method loads the picture again for the kind chosen by then.
  SetBackgroundPicture(1);
  LoadFrameSkin();
  ShowFrameControls(SW_SHOW);
  // Placed a second time, since the window styles have changed and LoadFrameSkin has derived the
  // frame's metrics and made its controls since the first call.
  RestoreWindowFrame();
  CreateControlPanel();
  SetPanelState(kStateStoppedHidden);

  // Keeps the window out of sight during the rest of the loading when it starts in the tray. It is
  // shown near the end all the same, before ApplyViewSettings decides.
  if (AfxGetApp()->GetProfileInt(u"Settings\\general", u"tray", 0) != 0) ShowWindow(SW_HIDE);
  m_hAccel = LoadAcceleratorsW(ProgramInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME));
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  // The tuner library needs the window's handle, so this cannot come earlier than creation. On
  // failure the lists below are never read, and the startup timer is never set.
  if (!LoadTunerLibrary()) return -1;

  LoadChannelList();
  LoadPlaylist();
  LoadReservationList();
  // Comes after the settings and all three lists have been read, so it can speak for the whole of
  // the loading.
  ReportSettingsDamage();

  // Screen modes 0 and 1 are the normal and maximised window; in modes 2 and 3, full screen, the
  // controls are left alone if a player exists.
  if (Player() == nullptr || m_nScreenMode <= 1) ShowFrameControls(SW_SHOW);
  if (m_bShowChannel) {
    ShowChannelWindow();
    SetLayoutKind(kLayoutVideo, -1);
  } else {
    // Without the docked pane, the remembered page is still announced, with 0 for not shown, so
    // what depends on the page is set up either way.
    OnChannelPageChanged(m_nChannelWindowPage, 0);
  }
  // A negative kind means none has been chosen by the steps above; the video layout is then the
  // fallback.
  if (m_nLayoutKind < 0) SetLayoutKind(kLayoutVideo, -1);
  EnableRecordButtons(0);
  // The loaded captions state takes effect through the toggle, which inverts it back.
  m_bShowCaption = !m_bShowCaption;
  ToggleCaptions();

  // OnTimer in this file has no test for this id and hands it on to CMenuWndRecording::OnTimer.
  // WM_TIMER arrives through a message loop, so that work is not done inside this call.
  SetTimer(kTimerStartup, 1);

  SetBackgroundPicture(1);
  ::BringWindowToTop(m_hWnd);
  ShowWindow(SW_SHOW);
  // Hides the window again when the tray alone is asked for.
  ApplyViewSettings(1);
  return 0;
}

// Leaves m_strDataFolder ending in a backslash when it comes from the documents folder, so file
// names can be appended directly.
void CMenuWnd::SetDataFolder() {
  WCHAR documents[MAX_PATH] = {};
  // SHGFP_TYPE_DEFAULT asks for the folder's default place, not for the one a user may have moved
  // it to.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_DEFAULT, documents))) {
    // The program folder is taken as it is, without a Pelko folder below it.
    m_strDataFolder = m_strProgramFolder;
  } else {
    m_strDataFolder = documents;
    // "C:\Users\x\Documents" gets a backslash and becomes "C:\Users\x\Documents\Pelko\"; a drive
    // root such as "D:\" already ends in one and becomes "D:\Pelko\", not "D:\\Pelko\".
    if (m_strDataFolder.Right(1) != u"\\") m_strDataFolder += u"\\";
    m_strDataFolder += u"Pelko\\";
  }
  CreateDirectoryPath(m_strDataFolder);
}

BOOL CMenuWnd::LoadTunerLibrary() {
  // A second call while the library is held does nothing, so the device is neither registered nor
  // opened twice.
  if (m_hTunerLibrary != nullptr) return TRUE;
  m_hTunerLibrary = LoadLibraryW(u"Darv_1Seg.dll");
  // A missing library ends creation without a message; the box below is only for a library that
  // loaded and a tuner that did not open.
  if (m_hTunerLibrary == nullptr) return FALSE;
  DMB_RegistDeviceNotification(m_hWnd, kTunerSlot);
  // DMB_OpenDevice reports success as 0, here and in ReopenTuner.
  if (DMB_OpenDevice(m_hWnd, kTunerSlot) == 0) return TRUE;
  AfxMessageBox(u"Pelko 受信機をオープンすることができません。", MB_OK);
  // The window is not created after all, and DestroyWindow will not run for it.
  DMB_UnregistDeviceNotification(kTunerSlot);
  FreeLibrary(m_hTunerLibrary);
  // Back to null, so m_hTunerLibrary is non-null only while the library is held; DestroyWindow and
  // the test at the top of this method rely on that.
  m_hTunerLibrary = nullptr;
  return FALSE;
}

// Takes things down by dependency: first the scan and playback that use the tuner, then the tuner,
// then the saving, which still needs the window and its state, and last the child windows, the
// tray icon and the bitmap.
BOOL CMenuWnd::DestroyWindow() {
  CancelRunningScan();
  StopPlayback(0);
  // Dragging may have switched the setting on for the whole desktop. It is put back only when it
  // was off at the start; a user who had it on sees no change.
  if (m_bSavedDragFullWindows == 0) SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, 0, nullptr, 0);
  if (m_hTunerLibrary != nullptr) {
    DMB_CloseDevice(nullptr, kTunerSlot);
    FreeLibrary(m_hTunerLibrary);
    m_hTunerLibrary = nullptr;
  }
  DMB_UnregistDeviceNotification(kTunerSlot);

  SaveReservationList();
  SavePlaylist();
  SaveSettings();
  // Must come before the base call, while there is still a window whose frame can be read.
  SaveWindowFrame();

  DestroyVideoWindow();
  CloseCompactChannelWindow();
  DestroyControlPanel();
  DestroyChannelWindow();
  DestroyFrameControls();
  RemoveTrayIcon();
  // The window owns this GDI bitmap. Nulling the handle keeps it from being deleted or painted
  // again during the rest of the destruction.
  if (m_hIdleBackground != nullptr) {
    DeleteObject(m_hIdleBackground);
    m_hIdleBackground = nullptr;
  }
  // Destroys the window itself, which leads to PostNcDestroy and the deletion of this object;
  // nothing may follow that uses a member.
  return CFrameWnd::DestroyWindow();
}

BOOL CMenuWnd::OnDeviceChange(UINT nEventType, DWORD_PTR dwData) {
  DebugTrace(u"w:%x, l:%x", nEventType, (unsigned)dwData);
  if (dwData == 0) return TRUE;
  switch (nEventType) {
    // Any device may have arrived, not just the tuner. Nothing happens while the tuner is open;
    // otherwise opening is simply tried.
    case DBT_DEVICEARRIVAL:
      if (!DMB_isOpened(kTunerSlot)) ReopenTuner();
      break;
    // The event can be about another device, so the library is asked whether the tuner still
    // exists. Passing true leads to the message box and then to the player's closing.
    case DBT_DEVICEREMOVECOMPLETE:
      if (!DMB_isExistDevice(kTunerSlot)) OnTunerGone(true);
      break;
    case DBT_DEVNODES_CHANGED:
      if (!DMB_isExistDevice(kTunerSlot)) OnTunerGone(false);
      else if (!DMB_isOpened(kTunerSlot)) ReopenTuner();
      break;
    default:
      break;
  }
  return TRUE;
}

// Tries in a loop because a device just plugged in may not open at once. It returns nothing: a
// caller that needs to know asks DMB_isOpened.
void CMenuWnd::ReopenTuner() {
  for (int failed = 0;;) {
    if (DMB_OpenDevice(m_hWnd, kTunerSlot) == 0) {
      Sleep(kReopenSettleMs);
      return;
    }
    // The count goes up before the test, so failures 1 to 100 each lead to a wait and the 101st
    // returns. With 10 ms waits that is about one second of sleeping, plus the time the tries
    // take.
    if (++failed > kReopenFailuresAllowed) return;
    Sleep(kReopenRetryMs);
    // The tuner may have been opened by other code during the wait; then there is nothing left to
    // do, and the settling time is skipped.
    if (DMB_isOpened(kTunerSlot)) return;
  }
}

// Acts only on a player still in the building state. One that already plays is left for
// StopPlayback, and without a player nothing happens.
void CMenuWnd::AbortOpening() {
  CPlaybackPlayer* player = Player();
  if (player != nullptr && player->State() == kPlayerBuilding) player->AbortOpen();
}

// Sent by the presence thread, this may come inside a start or stop of
// playback, or inside a send of this thread's own, the layout's to the
// renderer's window among them, with the player's method on the stack: a
// build's opening is aborted at once and the tuner marked lost, so a start
// gives up where it next looks; the rest waits for the message loop.
void CMenuWnd::OnTunerGone(bool tell) {
  AbortOpening();
  m_bTunerLostWhileOpening = TRUE;
  // Everything that closes the device or ends playback is deferred as one piece of work. `tell` is
  // copied into it, since this call has returned by the time it runs.
  RunAfterPlaybackChange([this, tell] { CloseLostTuner(tell); });
}

// The scan is ended before the device is closed, because it uses the tuner too.
void CMenuWnd::CloseLostTuner(bool tell) {
  CancelRunningScan();
  DMB_CloseDevice(reinterpret_cast<HWND>(1), kTunerSlot);
  // The flag has served its purpose once this deferred work runs; left set, it would make the next
  // start give up as well.
  m_bTunerLostWhileOpening = FALSE;
  // A file plays on until the user has been told.
  CPlaybackPlayer* player = Player();
  // A live player is stopped, and so is the state left when there is no player at all, such as
  // after an aborted opening.
  if (player == nullptr || !player->IsFile()) StopPlayback(0);
  // Posted, so the box comes up from a later message and does not hold this work open until the
  // user answers.
  if (tell) PostMessage(WM_TUNER_REMOVED);
}

// The box is modal, so the close is requested only after the user has dismissed it. Posting
// WM_CLOSE takes the normal way out, where settings and lists are saved.
LRESULT CMenuWnd::OnTunerRemoved(WPARAM, LPARAM) {
  ::MessageBoxW(m_hWnd, u"Pelkoチューナーを見つけることができません。\r\nプレーヤーを終了します。", u"Pelko", MB_OK);
  PostMessage(WM_CLOSE);
  return 1;
}

// A window that does not know this message would answer 0. The 1 shows a pinging process that the
// player's window is there and its thread is handling messages.
LRESULT CMenuWnd::OnPingInstance(WPARAM, LPARAM) { return 1; }

// Where work handed to RunAfterPlaybackChange gets its turn from the message loop, such as closing
// a lost tuner or opening a path from a second start.
LRESULT CMenuWnd::OnAfterPlaybackChange(WPARAM, LPARAM) {
  RunWorkAfterPlaybackChange();
  return 1;
}

BOOL CMenuWnd::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
  // Another process's bytes: only an even, bounded length holding a NUL is a path.
  const DWORD bytes = pCopyDataStruct != nullptr ? pCopyDataStruct->cbData : 0;
  // A null structure was given length 0 above, so the first test settles it before lpData is read.
  // The upper limit is 32768 characters, which is 65536 bytes.
  if (bytes == 0 || bytes % 2 != 0 || bytes > kMaxCopyDataChars * 2 || pCopyDataStruct->lpData == nullptr)
    return FALSE;
  const auto* text = static_cast<const WCHAR*>(pCopyDataStruct->lpData);
  const DWORD chars = bytes / 2;
  // The NUL must lie inside the data, or the CString constructor would read past its end. "a.ts"
  // sent as 10 bytes passes; the same four letters sent as 8 bytes are refused. Characters after
  // the first NUL are ignored.
  if (std::find(text, text + chars, u'\0') == text + chars) return FALSE;
  // A copy, because the sender's data is valid only while this message is handled and the opening
  // or import comes later.
  const CString path(text);

  CQuarnApp* app = GetQuarnApp();
  // The difference below is unsigned, so it stays right when the tick count wraps: from 0xFFFFFF00
  // to 0x00000100 it gives 512 ms.
  const DWORD now = GetTickCount();
  // A dwData of 0 means a path to open; any other value means an iEPG file, which is taken only
  // once the main window is ready.
  if (pCopyDataStruct->dwData == 0) {
    // Opened from the message loop: the send may have come inside a start or
    // stop of playback, and the sender waits meanwhile.
    if (now - app->m_dwLastOpenTick > kOpenRequestGuardMs)
      RunAfterPlaybackChange([this, path] { OpenCommandLinePath(path); });
  } else if (app->m_bMainWndReady) {
    QueueIepgImport(path);
  }
  // Set for dropped requests and iEPG files as well, so the guard counts from the last hand-over
  // and not the last opening. Paths arriving at 0, 1500 and 3000 ms open only the first, each
  // later one being 1500 ms after its predecessor.
  app->m_dwLastOpenTick = now;
  return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}

int CMenuWnd::ImportIepgFile(const CString& path) { return ImportIepg(path); }

void CMenuWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTimerFilePosition) UpdatePositionText();
  if (nIDEvent == kTimerTrayButton) RemoveTrayButtonAgain();
  if (nIDEvent == kTimerFullScreenLayout) {
    // One shot: the timer is stopped before the layout is made again, so it does not fire
    // repeatedly.
    KillTimer(kTimerFullScreenLayout);
    RecomputeVideoLayout(1);
  }
  // Every timer id goes on to the recording layer, those handled above included, so ids must be
  // distinct across both classes.
  CMenuWndRecording::OnTimer(nIDEvent);
}

// OnGraphNotify is inherited from the player's own layers, outside the CWnd branch. A message map
// entry needs a member of a window class, hence this forwarding method; the update check below is
// wrapped the same way.
LRESULT CMenuWnd::OnGraphNotifyMessage(WPARAM wParam, LPARAM lParam) { return OnGraphNotify(wParam, lParam); }

LRESULT CMenuWnd::OnCheckUpdateMessage(WPARAM wParam, LPARAM lParam) { return OnCheckUpdate(wParam, lParam); }
