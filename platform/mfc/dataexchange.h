// Dialog data exchange: CDataExchange carries the direction of UpdateData
// through DoDataExchange; the DDX_ functions move one control's value.
#pragma once

#include "mfc/cstring.h"
#include "mfc/exception.h"

class CWnd;

// Thrown when a control's value does not fit; the user has been told.
class PELKO_API CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};
[[noreturn]] PELKO_API void AfxThrowUserException();

class PELKO_API CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control a failure puts the focus back on.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Focuses the last prepared control (selecting an edit's text) and throws.
  [[noreturn]] void Fail();

  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
};

PELKO_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A number that does not parse tells the user so and fails the exchange.
PELKO_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
PELKO_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
PELKO_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Binds a control object to the dialog's control on the first exchange.
PELKO_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
