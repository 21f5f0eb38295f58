// CCommonDialog: the base of the MFC faces of the common dialogs. The layer's
// dialog runs with its own procedure; the object is bound to its window from
// WM_INITDIALOG (through the dialog's hook) until it closes, so message maps
// and OnInitDialog of derived classes take part. OK and Cancel go on to the
// dialog's own procedure, which reads what was chosen.
#pragma once

#include "mfc/dialog.h"

class PELKO_API CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* pParentWnd);

 protected:
  // Called by the dialog's hook at WM_INITDIALOG: binds this object to the
  // window and answers OnInitDialog's result.
  BOOL BindToDialog(HWND hWnd);
  void OnOK() override;
  void OnCancel() override;
};
