// CHideMainFrame: the record manager's hidden window. It fixes the data
// folder, polls Pelko.ksr on a timer, starts the player when a reservation
// falls due and the tuner opens, and offers to cancel the reservation when
// the tuner cannot be opened.
#pragma once

#include <afxwin.h>
#include <afxtempl.h>

#include "ChannelItem.h"
#include "kernel/unique_handle.h"

class CGradientMenu;

// Sent by other programs to show the manager's menu (lParam the mouse message).
#define WM_TRAY_NOTIFY (WM_USER + 100)

// The class another process looks for to learn whether a manager runs, and the player's.
constexpr const WCHAR* kManagerClassName = u"Pelko-manager";
constexpr const WCHAR* kPlayerClassName = u"Pelko_1Seg";

class CHideMainFrame : public CWnd {
 public:
  // Creates the hidden window; GetSafeHwnd() is null when that failed.
  CHideMainFrame();
  ~CHideMainFrame() override;

  // The folder of Pelko.ksr, ending in a backslash.
  const CString& DataFolder() const { return m_strDataFolder; }

  void PollReservationList();
  void CheckDue();
  void StartPlayer();
  int CheckTuner();
  int CancelEntry();
  void ReadReservationList(CList<CChannelItem>& list);
  BOOL WriteReservationList(const CList<CChannelItem>& list);

 protected:
  // A close while the tray menu or a box is up ends it first (ClosingLater.h).
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
  afx_msg void OnStartPlayer();
  afx_msg void OnExitManager();
  DECLARE_MESSAGE_MAP()

 private:
  CString ReservationListPath() const;
  // A player window exists, or the player this manager started still runs
  // (its window may not have appeared yet).
  BOOL IsPlayerRunning();

  CString m_strDataFolder;
  CList<CChannelItem> m_pendingList;
  __time64_t m_tPendingStart = 0;
  __time64_t m_tPendingEnd = 0;
  UINT m_nPollPeriod;
  BOOL m_bExit = FALSE;
  CGradientMenu* m_pTrayMenu = nullptr;  // while the tray menu is open
  UniqueHandle m_player;
};
