// The iEPG site list: web sites that offer iEPG files, kept in iepg.ini in
// the program folder, and opened in the web browser. Only http and https
// addresses are opened; the list is saved whole or not at all.
#pragma once

#include <afxwin.h>

#include "ListCtrlEx.h"

class CDialogIEPG : public CDialog {
 public:
  explicit CDialogIEPG(CWnd* pParent = nullptr);
  ~CDialogIEPG() override;

  // iepg.ini in the program folder unless the caller names another file.
  CString m_strIniPath;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CListCtrlEx m_list;
  HACCEL m_hAccel = nullptr;

 private:
  int SelectedRow() const;
  void SelectRow(int row);
  void AppendRow(const CString& title, const CString& url);

  afx_msg void OnOpenSite();
  afx_msg void OnAdd();
  afx_msg void OnChange();
  afx_msg void OnDelete();
  afx_msg void OnPreviousRow();
  afx_msg void OnNextRow();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
