// The option sheet's system page: the overlay colour key, keeping the screen
// saver off while a picture plays, the time-shift length and the sound
// amplification.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "NumEdit.h"
#include "NumSpinCtrl.h"

class CPageSystem : public CPropertyPage {
 public:
  CPageSystem();
  ~CPageSystem() override;

  HWND m_hMainWnd = nullptr;  // taken when the page opens
  COLORREF m_crColorKey = 0x1E1E1E;
  int m_bStopScreenSaver = 1;  // "use_screen_saver"
  int m_nTimeshiftMinutes = 120;
  int m_nAmp = 2;  // 1 to 3
  CComboBox m_comboColorKey;
  CComboBox m_comboAmp;
  CNumEdit m_editTimeshift;
  CNumSpinCtrl m_spinTimeshift;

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
  // Selects the preset of the colour key; a key of no preset leaves the selection alone.
  void SelectColorKeyPreset();

  afx_msg void OnPaint();
  afx_msg void OnColorKeyPreset();
  afx_msg void OnOtherColorKey();
  afx_msg void OnChanged();
  DECLARE_MESSAGE_MAP()
};
