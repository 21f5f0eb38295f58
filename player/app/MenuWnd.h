// The player's main window: a 320 x 240 popup of class "Pelko_1Seg" built on
// the lists, settings, graph-event and playback layers. It opens the tuner when it is
// created, follows the tuner being pulled out and plugged back, and writes
// the reservations, the play list and the settings when it is destroyed.
//
// The class is kept in sections, one per concern, each implemented in files
// of its own (MenuWnd*.cpp): shell, frame, playback, recording, commands.
#pragma once

#include <afxwin.h>

#include "CmdUpdateRules.h"
#include "ContextMenu.h"
#include "MainWindowCommands.h"
#include "MainWindowMessages.h"
#include "MenuWndPlayback.h"
#include "SizingRules.h"

#define WM_CHECK_UPDATE (WM_USER + 3300)
#define WM_TUNER_REMOVED (WM_USER + 4100)
#define WM_PING_INSTANCE (WM_USER + 5000)

// The window classes: the main window's, and the channel-scan dialog's, by
// which other windows tell that a scan runs.
inline constexpr const WCHAR* kMainWindowClass = u"Pelko_1Seg";
inline constexpr const WCHAR* kScanWindowClass = u"Pelko_1Seg_Search";

class CDlgRadioChannel;
class CFullControl;
class CDlgChannel;

class CMenuWnd : public CFrameWnd, public CMenuWndPlayback {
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

  // ---- Playback: channels, files, OSD, snapshots (MenuWndPlayback*.cpp) ----

  // ---- Recording: recordings, time-shift, reservations ----

  // ---- Commands: the command table, menus, keys (MenuWndCommands*.cpp, MenuWndChannels.cpp) ----
  // Frame tooltips see the mouse, then the keys of table 128 become commands.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // What the menu's update rules look at, now.
  CommandState GetCommandState();
  // The context menu at a screen point, and its Open submenu alone.
  void ShowContextMenu(POINT screen);
  void ShowOpenMenuAt(POINT screen);
  // Channel stepping and the remembered channel; the layout kind without playback.
  void OnChannelNext();
  void OnChannelPrev();
  void OnPlayLastChannel();
  int GetIdleLayoutKind() const;
  // The next or previous play-list entry (wrapping with repeat), played; FALSE without one.
  BOOL PlayPlaylistNext();
  BOOL PlayPlaylistPrev();
  void StopAndResetView() override;
  void OnFileClose() override;
  // The sizing rules of WM_SIZING in the normal screen mode (edge as WM_SIZING gives it).
  void LimitSizing(UINT edge, RECT* rect);
  // The smallest window that still shows a 320 x 240 picture.
  SIZE MinimumTrackingSize() const;

  HWND m_hFrameToolTip = nullptr;  // the frame buttons' tooltips, when the frame made them
  BOOL m_bMenuOpen = FALSE;        // the context menu is being built or tracked
  POINT m_ptDragOffset{};          // the cursor in client coordinates when a drag began
  int m_nModifierMask = 0;         // bit 0 Ctrl held, bit 1 Shift held
  BOOL m_bOptionsOpen = FALSE;     // the option sheet runs
  // Edge resizing, shared with the frame's mouse-move handler.
  int m_nResizeZone = 0;
  BOOL m_bResizeCursorShown = FALSE;
  BOOL m_bResizing = FALSE;
  POINT m_ptResizeStart{};
  RECT m_rcResizeStart{};
  BOOL m_bFileNamePending = TRUE;
  BOOL m_bTrackingMouseLeave = FALSE;

  // ---- Members, in the order the other parts of the player expect them.
  // The settings-backed members, the lists, the player and its surface live
  // in the layers below.
  CDlgRadioChannel* m_pRadioChannel = nullptr;  // compact channel window
  int m_nRecordingReservation = -1;             // index of the reservation being recorded
  LONGLONG m_tReservationStart = 0;             // its cached times (time_t seconds)
  LONGLONG m_tReservationEnd = 0;
  int m_nVideoWidth = 320;
  int m_nVideoHeight = 240;
  float m_fZoomX = 1.0f;
  float m_fZoomY = 1.0f;
  float m_fZoom = -1.0f;
  CFullControl* m_pFullControl = nullptr;  // the control panel
  HCURSOR m_hDragCursor = nullptr;
  int m_bSavedDragFullWindows = 1;  // the user's setting, restored on destruction when it was off
  HACCEL m_hAccel = nullptr;
  HBITMAP m_hIdleBackground = nullptr;  // shown while nothing plays
  int m_bReservationRecording = 0;      // the running recording was started by a reservation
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

  // ---- Playback handlers ----

  // ---- Recording handlers ----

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
  // Hooks for what the frame and the layout parts own; the channel window's
  // rectangle on the screen (empty without one).
  virtual RECT ChannelWindowRect() const { return RECT{}; }
  virtual bool IsDocked() const { return false; }
  virtual int ChannelListButtonWidth() const { return 0; }
  // The full-screen button's left edge in client coordinates (0 without one).
  virtual int FullScreenButtonLeft() const { return 0; }
  virtual CWnd* VolumeSlider() const { return nullptr; }
  // The caption strip under the picture, in picture rows.
  virtual int CaptionStripHeight() const { return 0; }

  DECLARE_MESSAGE_MAP()

 private:
  SizingFrame CurrentSizingFrame() const;
  ContextMenuState GetContextMenuState();
  ChannelNames GetChannelNames();
  void ShowContextMenuOutsideChannelWindow(POINT screen);
  void StepChannel(int step);
  bool StepsThroughPlaylist(bool* refused);
  // The data folder "<documents>\Pelko\" (the program folder without documents), created.
  void SetDataFolder();
  // The tuner is gone: cancel a scan and end live playback; the user is told by WM_TUNER_REMOVED when `tell`.
  void OnTunerGone(bool tell);
  // Opens the tuner again after it came back: at most 102 tries, 10 ms apart.
  void ReopenTuner();
};
