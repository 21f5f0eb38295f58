// The channel-scan dialog: the region whose channels the player uses and, for
// the scanned channels, a scan of the air through the tuner library on a
// thread of its own. No scan outlives the dialog: however the dialog ends,
// a running scan is stopped and its thread joined first.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "kernel/unique_handle.h"

class CSearchChannel : public CDialog {
 public:
  explicit CSearchChannel(CWnd* pParent = nullptr);
  ~CSearchChannel() override;

  // After IDOK: the region code stored, and the number of its channels.
  int m_nRegion = 0;
  int m_nChannelCount = 0;

  // TRUE from the start of a scan until the library has reported its end.
  BOOL IsScanning() const { return m_bScanning; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // Starts DMB_SearchChannel for the window on a new thread; null when none could start.
  virtual HANDLE StartScanThread(HWND notify);

  CProgressCtrl m_progress;
  CStatic m_percentText;
  CString m_strStatus;
  CString m_strFound;
  CComboBox m_regionCombo;
  UniqueHandle m_scanThread;
  BOOL m_bHintShown = FALSE;

 private:
  BOOL m_bScanning = FALSE;
  // Set while the dialog waits for an ending scan: the reports then change nothing.
  BOOL m_bStopping = FALSE;

  void EnableScanControls(BOOL enable);
  void ShowScanning(BOOL scanning);
  void ShowStatus(const CString& text);
  void ShowFound();
  void StopTimers();
  void StopScanAndWait();
  void JoinScanThread();

  afx_msg void OnRegionChanged();
  afx_msg void OnStartScan();
  afx_msg void OnStopScan();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnScanProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanFound(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanComplete(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnScanCancelled(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
