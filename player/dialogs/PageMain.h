// The option sheet's general page: tray icon, the screen mode at the start
// of playback, playing the last channel at start, on-screen messages, the
// recording and snapshot folders, and the (hidden) update check.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

class CPageMain : public CPropertyPage {
 public:
  CPageMain();
  ~CPageMain() override;

  HWND m_hMainWnd = nullptr;  // taken when the page opens
  int m_bTray = 0;
  int m_bUsePlayScreenMode = 0;
  int m_nPlayScreenMode = 0;  // 0 maximised, 1 full screen, 2 the last one
  int m_bPlayAtStart = 1;
  int m_bShowMessages = 1;  // stored inverted as "font_hide"
  int m_bUpdateProg = 1;
  CString m_strRecFolder;
  CString m_strCaptureFolder;
  CComboBox m_comboScreenMode;
  CComboBox m_comboLanguage;  // filled, never shown, never stored

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnApply() override;

 private:
  bool m_bShowing = false;  // the page fills its controls: no change of the user's

  void ReadSettings();
  void SaveSettings();
  // Lets the user pick a folder that starts at folder; TRUE when one was chosen.
  BOOL BrowseFolder(UINT nTitleID, CString& folder);

  afx_msg void OnUsePlayScreenMode();
  afx_msg void OnChanged();
  afx_msg void OnBrowseRecFolder();
  afx_msg void OnBrowseCaptureFolder();
  DECLARE_MESSAGE_MAP()
};
