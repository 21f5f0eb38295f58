// A spin button that steps a CNumEdit buddy by the edit's own step; its own
// position only makes steps, the value lives in the edit.
#pragma once

#include <afxcmn.h>

#include "NumEdit.h"

class CNumSpinCtrl : public CSpinButtonCtrl {
 public:
  CNumSpinCtrl();
  ~CNumSpinCtrl() override;

  // The forwarding operations act only on a CNumEdit buddy (0 otherwise).
  virtual void SetStep(float fStep);
  virtual float GetStep();
  // Makes buddy the edit stepped; a CNumEdit starts at 0.
  virtual void SetBuddyEdit(CWnd* pBuddy);
  virtual CWnd* GetBuddyEdit();
  virtual void GetRange(float* pMin, float* pMax);
  virtual void SetRange(float fMin, float fMax);
  virtual float GetValue();
  virtual void SetValue(float fValue);

 private:
  CNumEdit* Buddy();

  afx_msg void OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
