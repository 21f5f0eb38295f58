// The player's main window: a 320 x 240 popup of class "Pelko_1Seg" built on
// the lists, settings, graph-event and playback layers. It opens the tuner when it is
// created, follows the tuner being pulled out and plugged back, and writes
// the reservations, the play list and the settings when it is destroyed.
//
// The class is kept in sections, one per concern, each implemented in files
// of its own (MenuWnd*.cpp): shell, frame, playback, recording, commands.
#pragma once

#include <afxwin.h>

#include "MenuWndRecording.h"

#define WM_CHECK_UPDATE (WM_USER + 3300)
#define WM_TUNER_REMOVED (WM_USER + 4100)
#define WM_PING_INSTANCE (WM_USER + 5000)
#define ID_PLAY 32780

// The window classes: the main window's, and the channel-scan dialog's, by
// which other windows tell that a scan runs.
inline constexpr const WCHAR* kMainWindowClass = u"Pelko_1Seg";
inline constexpr const WCHAR* kScanWindowClass = u"Pelko_1Seg_Search";

class CDlgRadioChannel;
class CFullControl;
class CDlgChannel;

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

  // ---- Playback: channels, files, OSD, snapshots (MenuWndPlayback*.cpp) ----

  // ---- Recording: recordings, time-shift, reservations (MenuWndRecording*.cpp) ----

  // ---- Commands: the command table, menus, keys ----

  // ---- Members, in the order the other parts of the player expect them.
  // The settings-backed members, the lists, the player and its surface live
  // in the layers below.
  CDlgRadioChannel* m_pRadioChannel = nullptr;  // compact channel window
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

  DECLARE_MESSAGE_MAP()

 private:
  // The data folder "<documents>\Pelko\" (the program folder without documents), created.
  void SetDataFolder();
  // The tuner is gone: cancel a scan and end live playback; the user is told by WM_TUNER_REMOVED when `tell`.
  void OnTunerGone(bool tell);
  // Opens the tuner again after it came back: at most 102 tries, 10 ms apart.
  void ReopenTuner();
};
