// The player's icon in the notification area: adds, changes and removes it,
// and turns its clicks into the main window's messages (hide to the tray,
// restore, context menu, default command).
#pragma once

#include <afxwin.h>
#include "shell/notify_icon.h"

#include <vector>

#define WM_TRAYICON_NOTIFY (WM_USER + 2000)
#define WM_MINIMIZE_TO_TRAY (WM_USER + 1041)
#define WM_RESTORE_FROM_TRAY (WM_USER + 1045)

class CSystemTray : public CWnd {
  DECLARE_DYNAMIC(CSystemTray)
 public:
  CSystemTray();
  ~CSystemTray() override;

  // Shows the icon with its tip; its clicks go to pTarget as nCallbackMessage.
  // The icon id also names the menu whose first sub-menu is the tray menu.
  BOOL AddTrayIcon(CWnd* pTarget, UINT nCallbackMessage, LPCWSTR lpszTip, HICON hIcon, UINT nIconId);
  void RemoveTrayIcon();
  // Whether the desktop took the icon.
  BOOL IsShown() const { return m_bShown; }
  BOOL ChangeIcon(HICON hIcon);
  // Tips longer than 127 characters are cut there.
  BOOL ChangeTooltip(LPCWSTR lpszTip);
  BOOL SetDefaultMenuItem(UINT nItem, BOOL bByPosition);
  // The icon cycles through icons every nDelayMs for nSeconds (0: until stopped).
  BOOL StartIconAnimation(const std::vector<HICON>& icons, UINT nDelayMs, int nSeconds);
  void StepIconAnimation();
  void StopIconAnimation();

  virtual LRESULT OnTrayMessage(WPARAM wParam, LPARAM lParam);

  // Set while the main window is hidden to the tray; the main window sets it too.
  BOOL m_bHiddenInTray = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND m_hTargetWnd = nullptr;
  BOOL m_bShown = FALSE;
  NOTIFYICONDATAW m_data{};
  UINT m_nDefaultItem = 0;
  BOOL m_bDefaultByPosition = TRUE;
  std::vector<HICON> m_icons;
  size_t m_nCurrentIcon = 0;
  UINT_PTR m_nAnimationTimer = 0;
  DWORD m_dwAnimationStart = 0;
  int m_nAnimationSeconds = 0;
  HICON m_hSavedIcon = nullptr;

  UINT DefaultCommand() const;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
