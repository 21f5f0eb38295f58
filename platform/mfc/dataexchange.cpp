/*
 * Moves dialog values between variables and controls in the direction held by CDataExchange: out
 * to the control on load, back into the variable when m_bSaveAndValidate is set. An exchange
 * prepares its control before touching it, which records the ID that Fail later uses to put the
 * focus back. The int and UINT overloads share ExchangeInteger, which works in long long so that
 * one routine covers both ranges. A failed exchange leaves by exception, so the caller's variable
 * keeps its old value.
 */
#include "mfc/dataexchange.h"

#include <cwchar>

#include "mfc/winapp.h"
#include "user/user.h"
#include "mfc/wnd.h"

IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException() { throw new CUserException; }

namespace {

// The texts MFC shows for numbers that do not parse.
constexpr const char16_t* kEnterInteger = u"Please enter an integer.";
constexpr const char16_t* kEnterPositiveInteger = u"Please enter a positive integer.";

// Whole text, optional sign, digits, spaces around: the number; false otherwise.
bool ParseInteger(const CString& text, bool allowSign, long long& out) {
  const std::u16string s(text.GetString());
  size_t at = s.find_first_not_of(u" \t");
  if (at == std::u16string::npos) return false;
  bool negative = false;
  if (s[at] == u'-' || s[at] == u'+') {
    // A plus sign is accepted for unsigned numbers too; a minus is refused outright, so even "-0"
    // fails for a UINT.
    if (!allowSign && s[at] == u'-') return false;
    negative = s[at++] == u'-';
  }
  const size_t first = at;
  long long value = 0;
  for (; at < s.size() && s[at] >= u'0' && s[at] <= u'9'; ++at) {
    value = value * 10 + (s[at] - u'0');
    // Stopping here keeps value far from overflowing however many digits are typed: 4294967295
    // passes, 4294967296 does not.
    if (value > 0xFFFFFFFFLL) return false;
  }
  // Refuses text without a digit ("+") and text with more than blanks after the digits ("12a", "1
  // 2").
  if (at == first || s.find_first_not_of(u" \t", at) != std::u16string::npos) return false;
  out = negative ? -value : value;
  return true;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  m_idLastControl = nIDC;
  m_bEditLastControl = FALSE;
  return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  // Must follow PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (!m_bSaveAndValidate) AfxThrowUserException();  // nothing to put right on the way in
  if (HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl)) {
    ::SetFocus(control);
    if (m_bEditLastControl) ::SendMessageW(control, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  // A dialog without this control is no error: the value stays as it is.
  if (control == nullptr) return;
  CWnd* wnd = CWnd::FromHandle(control);
  if (pDX->m_bSaveAndValidate) wnd->GetWindowText(value);
  else wnd->SetWindowText(value);
}

namespace {

void ExchangeInteger(CDataExchange* pDX, int nIDC, long long& value, bool isSigned) {
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (control == nullptr) return;
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    if (isSigned) text.Format(u"%d", (int)value);
    else text.Format(u"%u", (unsigned)value);
    ::SetWindowTextW(control, text);
    return;
  }
  CString text;
  CWnd::FromHandle(control)->GetWindowText(text);
  long long parsed = 0;
  // ParseInteger already stops at the UINT maximum, so only int needs a real range test:
  // 2147483648 fails for int and passes for UINT.
  const bool ok = ParseInteger(text, isSigned, parsed) &&
                  (isSigned ? parsed >= -0x80000000LL && parsed <= 0x7FFFFFFFLL : parsed >= 0);
  if (!ok) {
    // The message has to come before Fail, which throws.
    AfxMessageBox(isSigned ? kEnterInteger : kEnterPositiveInteger, MB_ICONEXCLAMATION);
    pDX->Fail();
  }
  value = parsed;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  long long wide = value;
  ExchangeInteger(pDX, nIDC, wide, true);
  value = (int)wide;
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  long long wide = value;
  ExchangeInteger(pDX, nIDC, wide, false);
  value = (UINT)wide;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control == nullptr) return;
  // A three-state button can answer 2 (indeterminate) besides 0 and 1, hence int and not BOOL.
  if (pDX->m_bSaveAndValidate) value = (int)::SendMessageW(control, BM_GETCHECK, 0, 0);
  else ::SendMessageW(control, BM_SETCHECK, (WPARAM)value, 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd != nullptr) return;  // bound already
  HWND control = pDX->PrepareCtrl(nIDC);
  // Unlike the value exchanges, a missing control is an error here.
  if (control == nullptr || !rControl.SubclassWindow(control)) AfxThrowNotSupportedException();
}
