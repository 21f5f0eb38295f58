// One iEPG site's title and address, entered new or changed.
#pragma once

#include <afxwin.h>

class CDlgIEPGAdd : public CDialog {
 public:
  explicit CDlgIEPGAdd(CWnd* pParent = nullptr);
  ~CDlgIEPGAdd() override;

  CString m_strTitle;
  CString m_strUrl;
  int m_nEditMode = 0;  // 0 new, 1 change

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
};
