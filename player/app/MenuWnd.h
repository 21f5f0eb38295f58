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
#include <memory>

#include "CmdUpdateRules.h"
#include "ContextMenu.h"
#include "FrameBars.h"
#include "FrameLayout.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "MenuWndRecording.h"
#include "PlayStateDisplay.h"
#include "SizingRules.h"

#define WM_CHECK_UPDATE (WM_USER + 3300)
#define WM_TUNER_SYNC_LOST (WM_USER + 4010)
#define WM_TUNER_REMOVED (WM_USER + 4100)
#define WM_REDRAW_BACKGROUND (WM_USER + 8)
#define WM_PING_INSTANCE (WM_USER + 5000)

// The window classes: the main window's, and the channel-scan dialog's, by
// which other windows tell that a scan runs.
inline constexpr const WCHAR* kMainWindowClass = u"Pelko_1Seg";
inline constexpr const WCHAR* kScanWindowClass = u"Pelko_1Seg_Search";
inline constexpr const WCHAR* kPlayerCaption = u"Pelko";
// Asked at the first start and after a scan of the air that stored nothing.
inline constexpr const WCHAR* kScanQuestionText = u"スキャンチャンネルがないです, 今 チャンネルをスキャンなさいますか?";

class CDlgRadioChannel;
class CFullControl;
class CDlgChannel;
class CNullWnd;
class CSkinButton;
class CSkinNumberStatic;
class CSkinSliderCtrl;
class CSkinSliderSearchCtrl;

class CMenuWnd : public CFrameWnd, public CMenuWndRecording {
  DECLARE_DYNAMIC(CMenuWnd)
 public:
  explicit CMenuWnd(int unused = 0);
  ~CMenuWnd() override;

  // ---- Shell: creation, destruction, the tuner, other instances (MenuWnd.cpp) ----
  BOOL DestroyWindow() override;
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
  // The client area the picture may take in a normal or maximised window.
  CRect PictureArea(bool withCaptionStrip) const;
  CSkinButton* FrameButton(int control) const;
  const CRect& VideoRect() const { return m_rcVideo; }
  const FrameBitmaps& FrameBitmapsNow() const { return m_frameBitmaps; }
  const FrameMetrics& FrameMetricsNow() const { return m_frame; }

  // ---- The full-screen control panel (MenuWndPanel.cpp) ----
  // Makes the panel when there is none; without a window the window keeps none.
  void CreateControlPanel();
  void DestroyControlPanel();
  void ShowControlPanel(int show) override;
  int SignalLevel() const { return m_nSignalLevel; }

  // ---- Playback: channels, files, OSD, snapshots (MenuWndPlayback*.cpp) ----

  // ---- Recording: recordings, time-shift, reservations (MenuWndRecording*.cpp) ----
  // The signs of recording and time-shift on the frame's buttons (MenuWndRecordingSigns.cpp).
  void SetRecordButton(UINT bitmap, UINT tip) override;
  void SetTimeShiftButton(UINT bitmap) override;
  void SetPlayButton(UINT bitmap) override;
  void EnableRecordButton(BOOL on) override;
  void ShowRecordButton(BOOL show) override;
  void EnableTimeShiftButton(BOOL on) override;

  // ---- Commands: the command table, menus, keys (MenuWndCommands*.cpp, MenuWndChannels.cpp) ----
  // Frame tooltips see the mouse, then the keys of table 128 become commands.
  BOOL PreTranslateMessage(MSG* pMsg) override;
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
  // The play button's picture and tip, and which of play and stop shows;
  // explicitly playing or not, else as the player runs.
  void UpdatePlayButton(int explicitState, int playing) override;

  BOOL m_bMenuOpen = FALSE;        // the context menu is being built or tracked
  POINT m_ptDragOffset{};          // the cursor in client coordinates when a drag began
  int m_nModifierMask = 0;         // bit 0 Ctrl held, bit 1 Shift held
  BOOL m_bOptionsOpen = FALSE;     // the option sheet runs
  int m_nPlayStateCode = kStateStoppedHidden;
  LONGLONG m_llMediaLength = 0;  // 100 ns units
  CString m_strMediaLength = u"00:00:00";
  LONGLONG m_llLastPosition = 0;


  // ---- Members, in the order the other parts of the player expect them.
  // The settings-backed members, the lists, the player and its surface live
  // in the layers below.
  CDlgRadioChannel* m_pRadioChannel = nullptr;  // compact channel window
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
  CDlgChannel* m_pDlgChannel = nullptr;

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
  virtual RECT ChannelWindowRect() const { return RECT{}; }

  DECLARE_MESSAGE_MAP()

 protected:
  // ---- Frame state (the commands' mouse handlers start and end a resize) ----
  bool IsChannelWindowDocked() const { return m_bShowChannel && m_pDlgChannel != nullptr; }
  int BarKind() const { return m_nLayoutKind == kLayoutCompact ? kLayoutCompact : kLayoutVideo; }
  // Moves the window to rect, or lays it out again when it is there already.
  void PlaceWindow(const RECT& rect);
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
  std::unique_ptr<CToolTipCtrl> m_pFrameTips;
  std::unique_ptr<CNullWnd> m_pVideoWindow;
  int m_nSignalLevel = 0;  // 1-6, the signal button's picture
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
  void OnTunerGone(bool tell);
  // Opens the tuner again after it came back: at most 102 tries, 10 ms apart.
  void ReopenTuner();
};
