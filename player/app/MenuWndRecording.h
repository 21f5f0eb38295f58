// The main window's recording side: writing live television to a file (the
// tuner source filter writes, this part names the file and writes its header
// after the stop), pausing live television through the time-shift ring, and
// recording reservations on time from the reservation list, which iEPG files,
// the channel pages and the reservation dialogs fill. CMenuWnd derives from
// it; the frame's buttons and the dialogs are the hooks below.
#pragma once

#include <afx.h>

#include "MenuWndPlayback.h"
#include "crt/time64.h"

#define ID_RECORD 32975
#define ID_RECORD_STOP 32977
#define ID_TIMESHIFT 62327
#define ID_PANEL_LIVE 62328
#define ID_PANEL_RECORD 62332
#define WM_ADD_RESERVATION (WM_USER + 6005)
#define WM_SHOW_RESERVATIONS (WM_USER + 1400)
#define WM_IMPORT_QUEUED_IEPG (WM_USER + 1402)

enum RecordingTimer : UINT_PTR {
  kTimerReservation = 8253,
};

class CMenuWndRecording : public CMenuWndPlayback {
 public:
  CMenuWndRecording();
  ~CMenuWndRecording() override;

  // Recording of the current channel.
  bool BeginRecording();
  void EndRecording(int keepTimer, int byUser) override;
  // rec_folder\station\station_YYYYMMDD_HH_MM_SS.ksv for the computer clock's
  // time now, its folder made; the title is not used.
  CString MakeRecordingPath(const CString& station, const CString& title);
  void UpdateRecordingStatus(int mode, int byUser);
  void RecordingBlink();
  // The source filter could not write: the recording ends as a reservation's end would, and the user is told.
  void OnRecordingWriteFailed() override;
  // The source filter could not write the time-shift ring: back to live, as
  // the toggle goes, and the user is told why.
  void OnTimeShiftWriteFailed(DWORD error) override;

  // Commands.
  void OnRecord();
  void OnRecordStop();
  void OnPanelRecord();
  void OnPanelLive();
  void ToggleTimeShift();

  // Reservations.
  void ArmReservationTimer() override;
  void ReservationTick();
  LRESULT OnAddReservation(WPARAM item, LPARAM);
  LRESULT OnShowReservations(WPARAM kindText, LPARAM row);
  LRESULT OnReservationsChanged(WPARAM, LPARAM);
  LRESULT OnSetProgramTitle(WPARAM titleText, LPARAM);
  // 0 when the file cannot be opened, else 1.
  int ImportIepg(const CString& path);
  // The reservations' clock: the broadcast time when the broadcast gave one
  // (moved on by the layer's clock since), else the computer's.
  __time64_t ReservationClockNow();

  void OnTimer(UINT_PTR id);

  BOOL m_bRecordRequested = FALSE;
  CString m_strRecordingPath;
  CString m_strFinalPath;
  BOOL m_bRenamePending = FALSE;
  __time64_t m_tRecordStart = 0;
  BOOL m_bBlinkPhase = FALSE;
  CString m_strProgramTitle;
  BOOL m_bReservedRecording = FALSE;
  BOOL m_bRenameOnTitle = FALSE;
  __time64_t m_tDueStart = 0;
  __time64_t m_tDueEnd = 0;

 protected:
  // The time-shift ring's path in the temporary folder.
  virtual CString TimeShiftPath();
  // Time-shift on or off within a playback change; the text telling why the
  // ring could not be taken, else empty.
  CString SwitchTimeShift(CPlaybackPlayer* player);
  // The property dialog over a new reservation: 0 when its end has passed,
  // else IDOK with the item as the user left it, or IDCANCEL. The main window
  // asks the user; without the dialogs the item is taken as it is unless it
  // overlaps another.
  virtual int ConfirmReservation(CChannelItem& item);
  // The reservation list dialog and its answer; the main window shows it, without the dialogs nothing is shown.
  virtual INT_PTR ShowReservationList(const CString& kind, int row, BOOL video);
  virtual void ShowMessageBox(const CString& text, const CString& caption);
  virtual int FindStation(const CString& stationWithLineEnd);
  // The station shown on the frame while recording.
  virtual CString ShownStation();
  CString ProgramTitle() override { return m_strProgramTitle; }
  void ClearProgramTitle() override { m_strProgramTitle.Empty(); }

  // The frame's and the control panel's signs (bitmap and string ids).
  virtual void SetRecordButton(UINT /*bitmap*/, UINT /*tip*/) {}
  virtual void SetTimeShiftButton(UINT /*bitmap*/) {}
  virtual void SetPlayButton(UINT /*bitmap*/) {}
  virtual void EnableRecordButton(BOOL /*on*/) {}
  virtual void ShowRecordButton(BOOL /*show*/) {}
  virtual void EnableTimeShiftButton(BOOL /*on*/) {}
  virtual void SetPanelRecordButton(UINT /*bitmap*/) {}
  virtual void SetPanelTimeShiftButton(UINT /*bitmap*/) {}
  virtual void UpdatePlayButton(int /*explicitState*/, int /*playing*/) {}
  virtual void SetNoPictureTexts(const CString& /*first*/, const CString& /*second*/) {}
  virtual void ShowNoPictureText() {}
  virtual void RefreshChannelFileList() {}
  virtual void TakeFocus();
  BOOL IsTimeShifting() override;

 private:
  bool LiveRecording();
  bool LiveTimeShifting();
  void WriteHeader();
  // The entry the scheduler watches: the first one not kept as not recorded.
  POSITION WatchedReservation();
  // Points the due entry at its station in the channel list as it is now;
  // false, with the entry kept as not recorded and the user told, when no
  // channel carries that station.
  bool FindDueStation(POSITION watched);
  // Removes the watched entry; the watched times follow the next one.
  void DropFirstReservation();
  // Removes the entry that holds `item`'s reservation, when one is still in
  // the list: a box's loop may have changed the list since `item` was read
  // from it, and sorting it anew leaves no position as it was.
  void DropReservation(const CChannelItem& item);
  // Entries kept as not recorded leave the list once their end has passed.
  void DropEndedUnrecorded(__time64_t now);
  // The running reservation's entry first, then the timer from the first entry.
  void RearmFromList();
  void AddConfirmedReservation(CChannelItem& item);
  bool Compact() const;
  // The record and time-shift signs blink from their lit phase on.
  void StartSignBlink();
  // The frame's and the panel's time-shift buttons as when time-shift is off.
  void ShowTimeShiftOff();

  __time64_t m_tRecordStartComputer = 0;  // the computer clock at the start: the duration's own clock
};
