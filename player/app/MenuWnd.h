// The player's main window: a 320 x 240 popup of class "Pelko_1Seg" built on
// the lists, settings, graph-event and playback layers. It opens the tuner when it is
// created, follows the tuner being pulled out and plugged back, and writes
// the reservations, the play list and the settings when it is destroyed.
//
// The class is kept in sections, one per concern, each implemented in files
// of its own (MenuWnd*.cpp): shell, frame, playback, recording, commands.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <array>
#include <deque>
#include <memory>

#include "CmdUpdateRules.h"
#include "ContextMenu.h"
#include "FrameBars.h"
#include "FrameLayout.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "MenuWndRecording.h"
#include "PlaylistExpansion.h"
#include "PlaylistHost.h"
#include "PictureAdjust.h"
#include "PlayStateDisplay.h"
#include "ReleaseKeyChords.h"
#include "ScreenSaverGuard.h"
#include "SizingRules.h"
#include "SystemTray.h"

#define WM_CHECK_UPDATE (WM_USER + 3300)
#define WM_TUNER_SYNC_LOST (WM_USER + 4010)
#define WM_TUNER_REMOVED (WM_USER + 4100)
#define WM_REDRAW_BACKGROUND (WM_USER + 8)
#define WM_PING_INSTANCE (WM_USER + 5000)
// Posted when a file plays past its length: wParam the player that did.
#define WM_FILE_PAST_END (WM_USER + 5002)

// The window classes: the main window's, and the channel-scan dialog's, by
// which other windows tell that a scan runs.
inline constexpr const WCHAR* kMainWindowClass = u"Pelko_1Seg";
inline constexpr const WCHAR* kScanWindowClass = u"Pelko_1Seg_Search";
inline constexpr const WCHAR* kPlayerCaption = u"Pelko";
// Asked at the first start and after a scan of the air that stored nothing.
inline constexpr const WCHAR* kScanQuestionText = u"スキャンチャンネルがないです, 今 チャンネルをスキャンなさいますか?";
// Takes the task-bar button away once more shortly after the tray icon came:
// the shell may add it back as the window shows.
inline constexpr UINT_PTR kTimerTrayButton = 7646;
// In full screen the renderer's window settles after a resize: the layout is made once more.
inline constexpr UINT_PTR kTimerFullScreenLayout = 3704;

class CDlgRadioChannel;
class CFullControl;
class CDlgChannel;
class CNullWnd;
class CSkinButton;
class CSkinNumberStatic;
class CSkinScrollStatic;
class CSkinSliderCtrl;
class CSkinSliderSearchCtrl;
class CSystemTray;

class CMenuWnd : public CFrameWnd, public CMenuWndRecording, public IPlaylistHost {
  DECLARE_DYNAMIC(CMenuWnd)
 public:
  explicit CMenuWnd(int unused = 0);
  ~CMenuWnd() override;

  // ---- Shell: creation, destruction, the tuner, other instances (MenuWnd.cpp) ----
  BOOL DestroyWindow() override;
  // A close that comes while a box is up over the window, or while one of its
  // handlers runs, ends the menu, move, boxes and dialogs that hold it and
  // waits until every handler has returned (ClosingLater.h): the code after
  // a modal loop finds its window alive. Every message of the window passes here.
  LRESULT HandleClosingLater(UINT message, WPARAM wParam, LPARAM lParam);
  // Loads the tuner library by name, registers for its device changes and
  // opens the tuner; FALSE (told to the user when the tuner does not open)
  // ends the window's creation.
  BOOL LoadTunerLibrary();
  // The hand-overs a second start or the command line asks for.
  virtual int ImportIepgFile(const CString& path);
  virtual void OpenCommandLinePath(const CString& path);

  // ---- Frame: skin painting, layout, screen modes (MenuWndFrame*.cpp) ----
  // Loads the frame's bitmaps, derives its metrics and creates its controls.
  void LoadFrameSkin();
  // The control bar's pieces for the layout kind, and the time display's background.
  void LoadBottomBitmaps();
  void CreateFrameControls();
  void CreateFrameButtons();
  void CreateSliders();
  // Every frame control destroyed; the bitmaps stay until the window goes.
  void DestroyFrameControls();
  // Gives a button a strip (packed: a "BINARY" resource); a failed load keeps the old one.
  void SetButtonBitmap(CSkinButton* button, UINT id, COLORREF transparent, bool packed);
  // Places the frame's controls for a client size.
  void LayoutFrameControls(int cx, int cy);
  // SW_SHOW or SW_HIDE: which controls show for the kind and state.
  void ShowFrameControls(int show);
  // The bars, borders, strip and controls; nothing before the bars load, or in full screen with a player.
  void PaintFrame(CDC* pDC, int barsOnly);
  void DrawFrameBars(CDC* pMemDC);
  void DrawSideBorders(CDC* pDC, const CRect& client);
  void PaintFrameIfWindowed(CDC* pDC, int barsOnly);
  // Cuts the window to the frame's shape; the whole window in full screen.
  void UpdateWindowRegion();
  // The signal button's picture for a signal level (the second value).
  void OnSignalLevel(LONG_PTR slot, LONG_PTR level) override;
  void SetCaptionButton(int on);
  void SetMuteButton(int muted);
  void SetChannelListButton(int listHidden);
  void EnableRecordButtons(int playerPresent) override;
  void SetLayoutKind(int kind, int subKind) override;
  // The Audio kind, or a player without a picture, to the compact bar and back.
  void ToggleCompactLayout() override;
  // 0 normal, 1 maximised to the work area, 2 and 3 full screen.
  void SetScreenMode(int mode, int flag) override;
  // The picture rectangle for the screen mode, handed to the surface and the renderer.
  void RecomputeVideoLayout(int redraw) override;
  // Near-black around the picture, and the colour key in it for an overlay, painted at once.
  void PaintVideoBackground();
  // Sizes the window for the picture at x by y times its size.
  void SetZoom(float x, float y);
  // The work-area edges the rectangle touches (1 top, 2 left, 4 bottom, 8 right).
  int EdgeFlags(const RECT& rect, int* flags);
  // The normal-mode frame in Settings\Frame, and the window placed from it.
  void SaveWindowFrame();
  void RestoreWindowFrame();
  // The idle background of the layout kind, shown.
  HBITMAP SetBackgroundPicture(int force) override;
  // The text styles handed to the drawers: the OSD line from Settings\osd, the captions fixed.
  void ApplyOsdStyle() override;
  void ApplyCaptionStyle() override;
  // Follows the player's renderer; with value, whether OSD text can go into the picture.
  void UpdateDrawOnImage(int* value) override;
  // Whether the next build asks for the Overlay Mixer.
  int UseOverlayMixer() override;
  // The child window the renderer's picture lies in ("Pelko video").
  void CreateVideoWindow() override;
  void DestroyVideoWindow() override;
  BOOL HasVideo() const;
  // The client area the picture may take: inside the frame in a normal or
  // maximised window, the whole client area in full screen.
  CRect PictureArea(bool withCaptionStrip) const;
  CSkinButton* FrameButton(int control) const;
  bool IsFrameButton(HWND window) const;
  const CRect& VideoRect() const { return m_rcVideo; }
  const FrameBitmaps& FrameBitmapsNow() const { return m_frameBitmaps; }
  const FrameMetrics& FrameMetricsNow() const { return m_frame; }

  // ---- The full-screen control panel (MenuWndPanel.cpp) ----
  // Makes the panel when there is none; without a window the window keeps none.
  void CreateControlPanel();
  void DestroyControlPanel();
  void ShowControlPanel(int show) override;
  int SignalLevel() const { return m_nSignalLevel; }

  // ---- The frame's scrolling texts (MenuWndFrameLabels.cpp) ----
  void CreateFrameLabels();
  // After a layout: the station-and-title text on the bars under it, shown where it fits.
  void PlaceFrameLabels(bool stationTitleFits);
  bool StationTitleShown() const;
  // The station or file name and the programme title, on the frame and the panel.
  void SetStationTitleTexts(const CString& first, const CString& second);
  void ShowSourceLabels(const CString& name, const CString& programTitle) override;
  // A live channel's new present programme.
  void ShowProgramTitle(const CString& title);
  void ClearFrameLabels();
  void SetNoPictureTexts(const CString& first, const CString& second) override;
  void ShowNoPictureText() override;
  CWnd* ProgramTitleLabel() override;
  CString ShownStation() override;
  CSkinScrollStatic* StationTitleLabel() const;
  CSkinScrollStatic* NoPictureLabel() const;

  // ---- Playback: channels, files, OSD, snapshots (MenuWndPlayback*.cpp) ----

  // ---- Recording: recordings, time-shift, reservations (MenuWndRecording*.cpp) ----
  // The signs of recording and time-shift on the frame's buttons (MenuWndRecordingSigns.cpp).
  void SetRecordButton(UINT bitmap, UINT tip) override;
  void SetTimeShiftButton(UINT bitmap) override;
  void SetPlayButton(UINT bitmap) override;
  void EnableRecordButton(BOOL on) override;
  void ShowRecordButton(BOOL show) override;
  void EnableTimeShiftButton(BOOL on) override;
  // The same signs on the control panel's buttons.
  void SetPanelRecordButton(UINT bitmap) override;
  void SetPanelTimeShiftButton(UINT bitmap) override;
  void SetPanelButton(int control, UINT bitmap);
  // An iEPG file another start handed over, imported once that start's request has returned
  // (its property dialog would hold the request); one import at a time (MenuWndRecordingDialogs.cpp).
  void QueueIepgImport(const CString& path);

  // ---- Channel windows: the docked pane and the compact popup (MenuWndChannelWindow.cpp) ----
  // Docks (show) or removes the pane, growing or shrinking a normal window by its width.
  void ShowChannelList(int show, int showOsd);
  // Makes the pane on first use, then shows or hides it; nothing while a scan runs.
  void ShowChannelWindow();
  // After a size change: the pane at the right of the picture area.
  void DockChannelWindow();
  // The window at scale times the picture; 0 when nothing changed.
  int SetWindowScale(float scale);
  void CloseCompactChannelWindow();
  // Hidden at once, destroyed from the message loop: the request may come
  // from one of its own pages, still on the stack.
  void CloseCompactChannelWindowLater();
  void HideCompactChannelWindow();
  void DestroyChannelWindow();
  // After the stored channels changed: the TV pages show the new list, the first channel marked.
  void ReloadChannelWindows();
  // Asked by the play-list page.
  BOOL IsPlaying() override;
  void GetOpenFileFilter(WCHAR* buffer) override;

  // ---- Commands: the command table, menus, keys (MenuWndCommands*.cpp, MenuWndChannels.cpp) ----
  // Frame tooltips see the mouse, then the keys of table 128 become commands.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Every key message the thread reads, whichever window of the player it
  // goes to, before that window or an accelerator takes it.
  void ReadKey(const MSG& msg);
  // What the menu's update rules look at, now.
  CommandState GetCommandState();
  // The context menu at a screen point, and its Open submenu alone.
  void ShowContextMenu(POINT screen);
  void ShowOpenMenuAt(POINT screen);
  // Channel stepping and the remembered channel.
  void OnChannelNext();
  void OnChannelPrev();
  void OnPlayLastChannel();
  // The scan dialog, again while a scan of the air stores nothing and the user
  // wants another; then the settings and channels of the region it chose.
  void OnChannelScan();
  // The first channel of the (new) channel list is the current one.
  void ResetChannelSelection();
  // The next or previous play-list entry (wrapping with repeat), played; FALSE without one.
  BOOL PlayPlaylistNext();
  BOOL PlayPlaylistPrev();
  void StopAndResetView() override;
  void OnFileClose() override;
  // The sizing rules of WM_SIZING in the normal screen mode (edge as WM_SIZING gives it).
  void LimitSizing(UINT edge, RECT* rect);
  // The smallest window that still shows a 320 x 240 picture.
  SIZE MinimumTrackingSize() const;
  // The play-state code (PlayStateCode) and the position refresh it sets.
  void SetStatusText(int code);
  void StartPositionTimer(UINT periodMs);
  void StopPositionTimer();
  // The time display shows the position and length; the seek thumb follows.
  void UpdatePositionText();
  void SetMediaLength(LONGLONG length) override;
  // The seek bar's buffered extent (0..200); ResetProgress empties it.
  void SetSeekBuffer(int position) override;
  void ResetProgress() override;
  // The current position; a file played past its length is stopped.
  void CheckPosition(LONGLONG* position);
  // The serial of the player whose file went past its length, told once.
  unsigned m_playerPastEnd = 0;
  // The play button's picture and tip, and which of play and stop shows;
  // explicitly playing or not, else as the player runs.
  void UpdatePlayButton(int explicitState, int playing) override;

  // ---- Viewing: play lists and opening, sound, picture, rate, view, tray, options ----
  // (MenuWndPlaylist.cpp, MenuWndAdjust.cpp, MenuWndView.cpp, MenuWndTray.cpp, MenuWndOptions.cpp)
  // Expands the given paths (folders, media files, play lists) and appends
  // the result to the play list; position is not used (always appended).
  void AddPathsToPlaylist(CStringList& paths, int position);
  // The play list replaced (clearFirst) or extended by one path; TRUE.
  BOOL AddPathToPlaylist(const CString& path, BOOL clearFirst);
  // The current entry plays, or when it cannot the first after it that can;
  // FALSE when none does.
  BOOL PlayPlaylistCurrent();
  // The same from the entry with that path; FALSE for a null path or none.
  BOOL PlayPlaylistPath(const WCHAR* path);
  // The multi-select open-file dialog; 0 when cancelled.
  int OpenFiles();
  // The previous file, and the media information (name, length) of the file playing.
  void SetPreviousFile(const CString& path) override;
  // With 0: the media information and length cleared.
  void ResetPositionDisplay(int length) override;
  // Volume 0..50 and mute, applied to the player unless it is paused (force: even then).
  void SetVolumeLevel(int delta, int force, int showOsd) override;
  void AddVolume(int steps);
  void ToggleMute();
  void ApplyBrightness(int value);
  void ApplySaturation(int value);
  void ApplyContrast(int value);
  void SavePictureSettings(int brightness, int saturation, int contrast) override;
  void ApplyFlip(int input);
  bool SetPlayRate(int step) override;
  bool ApplyFileRate(int step, int showOsd) override;
  void ToggleAlwaysOnTop();
  void ToggleOnTopWhilePlaying();
  void SuspendScreenSaver() override;
  void RestoreScreenSaver() override;
  // The picture's shape: a forced ratio (0:0 natural) and the decoder's reported size and aspect.
  void SetScreenRatio(int x, int y);
  void OnVideoSizeChanged(LONG_PTR size, LONG_PTR aspect) override;
  void ToggleCaptions();
  void ApplyCaptionState() override;
  void ToggleFullScreen();
  void SendScreenRatio() override;
  // The notification-area icon; with hideTaskbarButton the task-bar button goes.
  void AddTrayIcon(int hideTaskbarButton);
  void RemoveTrayIcon();
  // The tray icon removed and the task-bar button back.
  void ShowInTaskbar();
  void SetTaskbarButton(int add);
  bool IsTrayShown() override;
  void ChangeTrayTooltip(const CString& text) override;
  // Settings read again after the option sheet: the tray, the on-top states,
  // the volume, the seek steps and the play screen mode.
  void ApplyViewSettings(int hideTaskbarButton);
  void ApplyOptions();
  // The playback error box for a build that failed, run modally over the window.
  void ShowPlaybackError(HRESULT hr, int mode, const GUID& subtype) override;
  CSystemTray* Tray() const { return m_pTray.get(); }
  const CScreenSaverGuard& ScreenSaverGuard() const { return m_screenSaver; }
  int DisplayWidth() const { return m_nVideoWidth; }
  int DisplayHeight() const { return m_nVideoHeight; }

  BOOL m_bHiddenToTray = FALSE;
  int m_nNativeWidth = 0;  // the picture's own size, before its shape
  int m_nNativeHeight = 0;
  // The decoder's last reported size and aspect, for the offsets to shape again.
  LONG_PTR m_nReportedVideoSize = 0;
  LONG_PTR m_nReportedVideoAspect = 0;

  BOOL m_bMenuOpen = FALSE;        // the context menu is being built or tracked
  POINT m_ptDragOffset{};          // the cursor in client coordinates when a drag began
  int m_nModifierMask = 0;         // bit 0 Ctrl held, bit 1 Shift held
  ReleaseKeyChords m_keyChords;    // whether Up, Down and F8 went down and up alone
  BOOL m_bOptionsOpen = FALSE;     // the option sheet runs
  int m_nPlayStateCode = kStateStoppedHidden;
  LONGLONG m_llMediaLength = 0;  // 100 ns units
  CString m_strMediaLength = u"00:00:00";
  LONGLONG m_llLastPosition = 0;


  // ---- Members, in the order the other parts of the player expect them.
  // The settings-backed members, the lists, the player and its surface live
  // in the layers below.
  std::unique_ptr<CDlgRadioChannel> m_pRadioChannel;  // compact channel window
  int m_nVideoWidth = 320;
  int m_nVideoHeight = 240;
  float m_fZoomX = 1.0f;
  float m_fZoomY = 1.0f;
  float m_fZoom = -1.0f;
  std::unique_ptr<CFullControl> m_pFullControl;  // the control panel
  HCURSOR m_hDragCursor = nullptr;
  int m_bSavedDragFullWindows = 1;  // the user's setting, restored on destruction when it was off
  HACCEL m_hAccel = nullptr;
  HBITMAP m_hIdleBackground = nullptr;  // shown while nothing plays
  CString m_strLayoutKindText;
  int m_nOverlay[10] = {};  // per display device: 1 with hardware overlay
  int m_nOverlayCount = 0;
  HMODULE m_hTunerLibrary = nullptr;  // held from creation to destruction
  std::unique_ptr<CDlgChannel> m_pDlgChannel;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The application forgets the window before the object goes.
  void PostNcDestroy() override;
  void GetVersionNumbers(CString& text, int* a, int* b, int* c, int* d) override;

  // ---- Shell handlers ----
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  afx_msg LRESULT OnPingInstance(WPARAM, LPARAM);
  afx_msg LRESULT OnAfterPlaybackChange(WPARAM, LPARAM);
  afx_msg LRESULT OnTunerRemoved(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnGraphNotifyMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckUpdateMessage(WPARAM wParam, LPARAM lParam);

  // ---- Frame handlers ----
  afx_msg void OnPaint();
  afx_msg LRESULT OnEraseBkgnd(WPARAM, LPARAM);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRedrawBackground(WPARAM, LPARAM);
  afx_msg LRESULT OnTunerSyncLost(WPARAM slot, LPARAM level);
  afx_msg LRESULT OnChannelPageMessage(WPARAM page, LPARAM shown);
  void OnChannelPageChanged(int page, int shown) override;
  void RecomputeVideoRect() override { RecomputeVideoLayout(1); }
  BOOL HasPlayer() const override { return Player() != nullptr; }
  void ApplyOsdChoice() override;
  void ApplyPictureOffsets() override;

  // ---- Playback handlers ----

  // ---- Recording handlers ----
  afx_msg void OnRecordCommand();
  afx_msg void OnRecordStopCommand();
  afx_msg void OnPanelRecordCommand();
  afx_msg void OnPanelLiveCommand();
  afx_msg void OnTimeShiftCommand();
  afx_msg LRESULT OnAddReservationMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowReservationsMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReservationsChangedMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetProgramTitleMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImportQueuedIepg(WPARAM, LPARAM);
  // The reservation dialogs (MenuWndRecordingDialogs.cpp).
  int ConfirmReservation(CChannelItem& item) override;
  INT_PTR ShowReservationList(const CString& kind, int row, BOOL video) override;
  std::deque<CString> m_queuedIepgFiles;
  BOOL m_bImportingIepg = FALSE;

  // ---- Viewing handlers ----
  afx_msg LRESULT OnDropFiles(WPARAM drop, LPARAM);
  afx_msg LRESULT OnOpenPathMessage(WPARAM, LPARAM record);
  afx_msg LRESULT OnPlayCurrentItemMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnFilePastEnd(WPARAM player, LPARAM);
  afx_msg LRESULT OnPlayFileMessage(WPARAM path, LPARAM index);
  afx_msg LRESULT OnOpenFilesMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnStopFilePlaybackMessage(WPARAM, LPARAM);
  afx_msg void OnOpenFilesCommand();
  afx_msg void OnVolumeUp();
  afx_msg void OnVolumeDown();
  afx_msg void OnMuteCommand();
  afx_msg void OnPanelMute();
  afx_msg void OnPictureStep(UINT id);
  afx_msg void OnPictureReset();
  afx_msg LRESULT OnVideoAdjustChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnSetVolumeMessage(WPARAM level, LPARAM);
  afx_msg LRESULT OnSeekSliderMessage(WPARAM position, LPARAM);
  afx_msg void OnSeekCommand(UINT id);
  afx_msg void OnStepFrame();
  afx_msg void OnSpeedUp();
  afx_msg void OnSpeedDown();
  afx_msg void OnSpeedNormal();
  afx_msg void OnReverse(UINT id);
  afx_msg void OnRepeat();
  afx_msg void OnAlwaysOnTop();
  afx_msg void OnOnTopWhilePlaying();
  afx_msg void OnKeepScreenMode();
  afx_msg void OnViewSize(UINT id);
  afx_msg LRESULT OnSizeNormalMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnSizeDoubleMessage(WPARAM, LPARAM);
  afx_msg void OnMaximize();
  afx_msg void OnPanelMaximize();
  afx_msg void OnFullScreen();
  afx_msg LRESULT OnToggleFullScreenMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnSetFullScreenMessage(WPARAM on, LPARAM);
  afx_msg void OnEscapeFullScreen();
  afx_msg void OnToggleSkinLayout();
  afx_msg void OnMinimize();
  afx_msg void OnRatio(UINT id);
  afx_msg LRESULT OnSetScreenRatioMessage(WPARAM x, LPARAM y);
  afx_msg LRESULT OnSetScreenRatioModeMessage(WPARAM mode, LPARAM);
  afx_msg LRESULT OnVideoSizeChangedMessage(WPARAM size, LPARAM aspect);
  afx_msg void OnFlip(UINT id);
  afx_msg void OnDualMono(UINT id);
  afx_msg void OnCaption();
  afx_msg void OnCaptionOverlay();
  afx_msg void OnVideoWindowChild();
  afx_msg void OnPanelPost(UINT id);
  afx_msg void OnHideToTray();
  afx_msg void OnPanelTray();
  afx_msg void OnTrayIconOnly();
  afx_msg LRESULT OnMinimizeToTray(WPARAM, LPARAM);
  afx_msg LRESULT OnRestoreFromTray(WPARAM, LPARAM);
  afx_msg void OnOptions();
  afx_msg LRESULT OnOptionsApplied(WPARAM, LPARAM window);
  afx_msg LRESULT OnShowVideoDecoderProperties(WPARAM, LPARAM);
  afx_msg LRESULT OnShowAudioDecoderProperties(WPARAM, LPARAM);

  // ---- Command handlers ----
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnUpdateCommand(CCmdUI* pCmdUI);
  afx_msg void OnChannelRange(UINT id);
  afx_msg void OnIgnoredRange(UINT id);
  afx_msg void OnPlayCommand();
  afx_msg void OnPauseCommand();
  afx_msg void OnStopCommand();
  afx_msg void OnFileCloseCommand();
  afx_msg void OnCaptureCommand();
  afx_msg void OnCopyPictureCommand();
  afx_msg void OnHelp();
  afx_msg void OnAbout();
  afx_msg void OnIgnoredCommand();
  afx_msg void OnPanelExit();
  afx_msg void OnPanelStop();
  afx_msg void OnPanelPlayPause();
  afx_msg void OnPanelMenu();
  afx_msg LRESULT OnPlayPauseMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnCapturePictureMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnCopyPictureMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnSnapshotSaved(WPARAM, LPARAM);
  afx_msg LRESULT OnCaptionTimeout(WPARAM, LPARAM);
  afx_msg LRESULT OnAskChannelScan(WPARAM, LPARAM);
  afx_msg LRESULT OnShowContextMenuMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnContextMenuAtMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnContextMenu(WPARAM, LPARAM);
  afx_msg LRESULT OnRButtonUp(WPARAM, LPARAM);
  afx_msg LRESULT OnLButtonDown(WPARAM, LPARAM);
  afx_msg LRESULT OnLButtonUp(WPARAM, LPARAM);
  afx_msg LRESULT OnLButtonDblClk(WPARAM, LPARAM);
  afx_msg LRESULT OnMouseWheel(WPARAM, LPARAM);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg LRESULT OnSetCursor(WPARAM, LPARAM);
  afx_msg LRESULT OnKeyDown(WPARAM, LPARAM);
  afx_msg LRESULT OnKeyUp(WPARAM, LPARAM);
  afx_msg LRESULT OnMove(WPARAM, LPARAM);
  afx_msg LRESULT OnMoving(WPARAM, LPARAM);
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM);
  afx_msg LRESULT OnSizing(WPARAM, LPARAM);
  afx_msg LRESULT OnHScroll(WPARAM, LPARAM);
  afx_msg LRESULT OnNcPaint(WPARAM, LPARAM);
  void SetPanelState(int code) override;
  // Live television's time display: the broadcast clock.
  void ShowBroadcastClock() override;
  // Runs the channel-scan dialog modally: its result, the region it stored and that region's channel count.
  virtual INT_PTR RunChannelScanDialog(int* region, int* channelCount);
  // The channel window's rectangle on the screen (empty without one); its own part answers it.
  virtual RECT ChannelWindowRect() const;
  // ---- Channel-window handlers ----
  afx_msg void OnChannelListCommand();
  afx_msg void OnShowFilePage();
  // The kind the window shows while nothing plays: compact stays, else by the last channel's kind.
  int GetIdleLayoutKind() const;
  afx_msg void OnCompactChannels();
  afx_msg LRESULT OnCloseChannelPopup(WPARAM, LPARAM);
  afx_msg LRESULT OnChannelsChanged(WPARAM, LPARAM);
  BOOL SetChannelWindowEpgRow(const EpgRow& row) override;
  void ShowPlaylistRow(int index) override;
  // The play-list pages follow the play list after it changed.
  void RefreshChannelFileList() override;
  void ShowChannelRow(int index) override;
  void ClearChannelEpgPage() override;

  DECLARE_MESSAGE_MAP()

 protected:
  // ---- Frame state (the commands' mouse handlers start and end a resize) ----
  bool IsChannelWindowDocked() const { return m_bShowChannel && m_pDlgChannel != nullptr; }
  int BarKind() const { return m_nLayoutKind == kLayoutCompact ? kLayoutCompact : kLayoutVideo; }
  // Moves the window to rect, or lays it out again when it is there already.
  void PlaceWindow(const RECT& rect);
  void LayOut(int cx, int cy);
  // The desktop's work area changed (WM_SETTINGCHANGE, SPI_SETWORKAREA).
  afx_msg LRESULT OnSettingChange(WPARAM setting, LPARAM);
  void MoveTo(const RECT& rect);
  CWnd* FrameControlWindow(int control) const;
  FrameControlSizes FrameControlSizesNow() const;
  void ApplyKindBitmaps();
  void ShowPlayAndStopForKind();

  FrameBitmaps m_frameBitmaps;
  FrameMetrics m_frame = kFullFrameMetrics;
  std::array<std::unique_ptr<CSkinButton>, kMuteButton + 1> m_frameButtons;
  std::unique_ptr<CSkinSliderSearchCtrl> m_pSeekSlider;
  std::unique_ptr<CSkinSliderCtrl> m_pVolumeSlider;
  std::unique_ptr<CSkinNumberStatic> m_pTimeDisplay;
  std::unique_ptr<CSkinScrollStatic> m_pStationTitle;
  std::unique_ptr<CSkinScrollStatic> m_pNoPictureText;
  std::unique_ptr<CToolTipCtrl> m_pFrameTips;
  std::unique_ptr<CNullWnd> m_pVideoWindow;
  int m_nSignalLevel = 0;  // 1-6, the signal button's picture
  // The signal button last given a level's picture, and the picture: a level
  // that comes again every few seconds does not load it from disk again.
  HWND m_signalPictureButton = nullptr;
  UINT m_signalPicture = 0;
  BOOL m_bRendererDrawsOsd = FALSE;  // the player's picture goes through the Video Renderer
  int m_nPrevScreenMode = 0;
  int m_nCompactReturnKind = 3;
  float m_fScale = 1.0f;
  int m_nCaptionStripHeight = 0;  // 60 while a player exists
  CRect m_rcVideo;                // the picture rectangle (client coordinates)
  CRect m_rcRestore;              // the normal-mode window while another mode or size is active
  BOOL m_bRestoreRect = FALSE;
  float m_fRestoreScale = 0.0f;   // 0 when no scale was remembered
  CRect m_rcCompact;              // the compact layout's window ("wshade")
  // Resizing by the edges (the press and release that start and end it are the commands').
  int m_nResizeZone = 0;
  LPCWSTR m_resizeCursor = nullptr;
  BOOL m_bResizeCursor = FALSE;
  CRect m_rcResizeStart;
  CPoint m_ptResizeStart;
  BOOL m_bResizing = FALSE;
  BOOL m_bTrackingMouse = FALSE;
  BOOL m_bFileNamePending = TRUE;

 private:
  SizingFrame CurrentSizingFrame() const;
  ContextMenuState GetContextMenuState();
  ChannelNames GetChannelNames();
  void ShowContextMenuOutsideChannelWindow(POINT screen);
  void StepChannel(int step);
  void SetTimeDisplayText(const CString& text);
  bool StepsThroughPlaylist(bool* refused);
  // The data folder "<documents>\Pelko\" (the program folder without documents), created.
  void SetDataFolder();
  // The tuner is gone: cancel a scan and end live playback; the user is told by WM_TUNER_REMOVED when `tell`.
  // All but the abort of an opening build waits for the message loop, after any change of playback.
  void OnTunerGone(bool tell);
  void CloseLostTuner(bool tell);
  // While a build is still opening, asks its source to give up.
  void AbortOpening();
  // Opens the tuner again after it came back: at most 102 tries, 10 ms apart.
  void ReopenTuner();

  // ---- Viewing state ----
  void ApplyPictureValue(PictureValue which, int value, bool showOsd);
  void StepPictureValue(PictureValue which, int delta);
  void SeekToSliderPosition(int position);
  void ShowViewSize(bool doubled);
  void ReplacePlaylist(CStringList& paths);
  void PlayPlaylistAfterOpening(const CString& first);
  void TellPathsLeftOut(const std::vector<std::pair<CString, LeftOutPath>>& leftOut);
  // The picture at the current zoom in a normal window; the layout again otherwise.
  void FitWindowToPicture();
  void RemoveTrayButtonAgain();
  CScreenSaverGuard m_screenSaver;
  std::unique_ptr<CSystemTray> m_pTray;
};
