// The option sheet's on-screen message page: where the messages are drawn,
// their face, size, boldness and colour, the outline, the margins and how
// long a message stays.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>

#include "FontCombo.h"
#include "FontTable.h"
#include "NumEdit.h"
#include "NumSpinCtrl.h"

class CPageOSD : public CPropertyPage {
 public:
  // The faces come from fonts once its enumeration is complete (NULL: none).
  explicit CPageOSD(const CFontTable* pFonts);
  ~CPageOSD() override;

  HWND m_hMainWnd = nullptr;  // taken when the page opens
  int m_nDrawOnImage = 0;     // 0 on the overlay, 1 into the picture
  CString m_strFontFace;
  int m_nFontSize = 12;
  int m_bFontBold = 1;
  COLORREF m_crFontColor = 0x00FFFF;
  int m_nOutlineType = 0;
  int m_nAliasing = 0;
  COLORREF m_crOutlineColor = 0;
  int m_nSideMargin = 10;
  int m_nUpperMargin = 0;
  int m_nDuration = 2;

  CFontCombo m_comboFont;
  CComboBox m_comboOutlineType;
  CComboBox m_comboAliasing;
  CNumEdit m_editSize, m_editSideMargin, m_editUpperMargin, m_editDuration;
  CNumSpinCtrl m_spinSize, m_spinSideMargin, m_spinUpperMargin, m_spinDuration;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnApply() override;

 private:
  const CFontTable* m_pFonts;
  bool m_bFontListFilled = false;
  bool m_bShowing = false;  // the page fills its controls: no change of the user's

  void ReadSettings();
  void SaveSettings();
  // Lists the faces and selects the stored one; FALSE while the map is not complete.
  BOOL FillFontList();

  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDrawPlace();
  afx_msg void OnBold();
  afx_msg void OnChanged();
  afx_msg void OnChangeFontColor();
  afx_msg void OnChangeOutlineColor();
  DECLARE_MESSAGE_MAP()
};
