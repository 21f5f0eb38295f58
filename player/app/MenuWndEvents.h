// What the graphs tell the main window: the graph-event dispatch, the caption
// queue that releases statements when the picture reaches them, the broadcast
// clock, the present/following programme rows, and the main window's timer
// table. CMenuWnd derives from it and answers the hooks below.
#pragma once

#include <afx.h>
#include <afxtempl.h>

#include "DlsItem.h"
#include "EpgRow.h"
#include "EventTargets.h"
#include "MenuWndSettings.h"
#include "PlayerMessages.h"

#define WM_SET_PROGRAM_TITLE (WM_USER + 1080)
#define WM_ASK_CHANNEL_SCAN (WM_USER + 4004)
#define ID_PLAY_LAST_CHANNEL 32956

// The main window's timer ids.
enum MainWindowTimer : UINT_PTR {
  kTimerHidePointer = 3000,
  kTimerStartup = 3011,
  kTimerCaptionRelease = 7739,
  kTimerCaptionClear = 8250,
  kTimerBroadcastClock = 9923,
};

class CMenuWndEvents : public CMenuWndSettings {
 public:
  CMenuWndEvents();
  ~CMenuWndEvents() override;

  // WM_GRAPH_NOTIFY: 0 when lParam is not the current graph's event queue, else 1.
  LRESULT OnGraphNotify(WPARAM unused, LPARAM events);
  // Empties the stopped player's queue before the player goes, freeing each
  // event's parameters unhandled: the graph does not free the splitter's.
  void DropGraphEvents();
  // A CaptionEventData of byteLength bytes: time (8), count (2), data units.
  void QueueCaption(const BYTE* blob, UINT byteLength);
  void ShowDueCaption();
  void SetBroadcastClock(const SYSTEMTIME* time);
  // An EpgEventData of byteLength bytes.
  void OnEpgEvent(int index, const BYTE* event, UINT byteLength, int fileFlag);
  void OnTimer(UINT_PTR id);

  HWND m_hMainWnd = nullptr;
  CEventPlayer* m_pPlayer = nullptr;
  CEventSurface* m_pSurface = nullptr;
  CList<CDLSItem> m_captions;
  SYSTEMTIME m_broadcastTime{};
  BOOL m_bClockSet = FALSE;
  ULONGLONG m_clockAcceptedTick = 0;  // the layer clock when the broadcast time was taken
  __time64_t m_clockAcceptedTime = 0;  // the broadcast time taken then, as local time
  HCURSOR m_hHideCursor = nullptr;

 protected:
  // The opening of what the command line named has ended, something of it
  // playing or not; when nothing plays, play-at-start's channel does.
  void EndOpeningNamedAtStart(bool played);

  // Handlers of the main window's other parts.
  virtual void OnPlaybackComplete() {}
  virtual void OnFileClose() {}
  virtual void ShowOsdMessage(UINT /*stringId*/, const CString& /*text*/) {}
  virtual void OnVideoSizeChanged(LONG_PTR /*size*/, LONG_PTR /*aspect*/) {}
  virtual void OnSignalLevel(LONG_PTR /*level*/, LONG_PTR /*maximum*/) {}
  virtual void TogglePlayPause() {}
  virtual void ShowBroadcastClock() {}
  // FALSE when there is no channel window.
  virtual BOOL SetChannelWindowEpgRow(const EpgRow& /*row*/) { return FALSE; }
  virtual BOOL IsTunerOpen();
  // A time-shifting player plays old broadcast times: the clock takes none then.
  virtual BOOL IsTimeShifting() { return FALSE; }
  virtual void OnRecordingWriteFailed() {}
  // The time-shift ring could not be written; `error` says why (a Win32 error).
  virtual void OnTimeShiftWriteFailed(DWORD /*error*/) {}

 private:
  struct Action;
  static const Action kActions[];
  void OnComplete(LONG_PTR, LONG_PTR);
  void OnPaused(LONG_PTR, LONG_PTR);
  void OnCaption(LONG_PTR, LONG_PTR);
  void OnDeviceLost(LONG_PTR, LONG_PTR);
  void OnSnapshotResult(LONG_PTR, LONG_PTR);
  void OnVideoSize(LONG_PTR, LONG_PTR);
  void OnCaptionWait(LONG_PTR, LONG_PTR);
  void OnEpg(LONG_PTR, LONG_PTR);
  void OnSignalLost(LONG_PTR, LONG_PTR);
  void OnTimeShiftFull(LONG_PTR, LONG_PTR);
  void OnSignal(LONG_PTR, LONG_PTR);
  void OnRingWriteFailed(LONG_PTR, LONG_PTR);
  void OnDeliveryRestart(LONG_PTR, LONG_PTR);
  void OnBroadcastTime(LONG_PTR, LONG_PTR);
  void OnResyncSeek(LONG_PTR, LONG_PTR);
  void OnWriteFailed(LONG_PTR, LONG_PTR);

  void StartupStep();
  void TickBroadcastClock();
  BOOL m_bCompleted = FALSE;
  // A file or play list named on the command line: until its opening ends,
  // the start-up step does not know whether the last channel is to play.
  enum class NamedOpening { kNone, kUnderWay, kPlayed, kNothingPlayed };
  NamedOpening m_namedOpening;
  bool m_bLastChannelAwaitsOpening = false;
};
