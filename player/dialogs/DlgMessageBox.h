// A small message box with a "do not show again" check box. It sizes itself
// to its texts and shows either OK or Yes and No.
#pragma once

#include <afxwin.h>

class CDlgMessageBox : public CDialog {
 public:
  explicit CDlgMessageBox(CWnd* pParent = nullptr);
  ~CDlgMessageBox() override;

  void SetMessage(LPCTSTR text) { m_strMessage = text; }
  void SetCheckText(LPCTSTR text) { m_strCheckText = text; }
  // MB_OK (0) or MB_YESNO (4), and the height of the text font; makes the font anew.
  void SetStyle(int buttons, int fontHeight);

  int m_nButtons = MB_OK;
  int m_nFontHeight = 13;
  // The check box as it was when the dialog ended with OK, Yes or No.
  int m_nChecked = 0;

  BOOL DestroyWindow() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strMessage;
  CString m_strCheckText;
  CFont m_font;

 private:
  void LayOut();
  void EndWith(int result);
  afx_msg void OnYes();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()
};
