// The update prompt: update now, yes or no, and optionally not again for a week.
#pragma once

#include <afxwin.h>

#include "crt/time64.h"

class CDlgUpdate : public CDialog {
 public:
  explicit CDlgUpdate(CWnd* pParent = nullptr);
  ~CDlgUpdate() override;

  CString m_strMessage;
  int m_bNotForAWeek = 0;

  // The local calendar date seven days after now, as "%Y%m%d".
  static CString DateAWeekAfter(__time64_t now);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // Both answers store the check box, and with it the date of the next question.
  void StoreAnswer();
};
