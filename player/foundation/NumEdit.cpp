/*
 * Keeps the text of an edit control a number within a range. The window text is the store of the
 * value: GetValue parses it and SetValue writes it back formatted. OnChar lets the control take a
 * typed character first, judges the text that results, and restores the value read beforehand when
 * that text is wrong. BuildFormat raises the shared count of decimals, so text written later shows
 * at least as many as were typed.
 */
#include "NumEdit.h"

#include <vector>

IMPLEMENT_DYNAMIC(CNumEdit, CEdit)

BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
  ON_MESSAGE(WM_CHAR, OnChar)
END_MESSAGE_MAP()

CNumEdit::CNumEdit() = default;

CNumEdit::~CNumEdit() = default;

void CNumEdit::StepBy(int nSteps) {
  // The clamp comes before SetValue because that refuses a value out of range and would leave the
  // text as it was. With a maximum of 10, three steps of 1 from 9 give 12, which is shown as 10.
  float value = GetValue() + m_fStep * static_cast<float>(nSteps);
  if (value < m_fMin) value = m_fMin;
  if (value > m_fMax) value = m_fMax;
  SetValue(value);
}

float CNumEdit::GetStep() const { return m_fStep; }
void CNumEdit::SetStep(float fStep) { m_fStep = fStep; }

void CNumEdit::GetRange(float* pMin, float* pMax) const {
  if (pMin != nullptr) *pMin = m_fMin;
  if (pMax != nullptr) *pMax = m_fMax;
}

void CNumEdit::SetRange(float fMin, float fMax) {
  m_fMin = fMin;
  m_fMax = fMax;
}

int CNumEdit::GetShowErrors() const { return m_nShowErrors; }
void CNumEdit::SetShowErrors(int nShow) { m_nShowErrors = nShow; }

int CNumEdit::Validate(const CString& text, float* value) const {
  // A sign alone is the beginning of a number such as "-5". It needs its own result, since the
  // scan below would read no number and OnChar would undo the keystroke.
  if (text.GetLength() == 1 && (text[0] == u'+' || text[0] == u'-')) return kLoneSign;
  // A number with nothing after it: exactly one field read.
  std::vector<WCHAR> rest(static_cast<size_t>(text.GetLength()) + 1);
  float number = 0;
  // "12" fills one field and passes; "12a" fills two, and an empty text none, so both are refused.
  if (swscanf(text, u"%f%s", &number, rest.data()) != 1) return kNotANumber;
  // The number is handed out even when it is out of range, so callers must look at the result
  // before they use it.
  if (value != nullptr) *value = number;
  return number > m_fMax || number < m_fMin ? kOutOfRange : kValid;
}

int CNumEdit::IsValidText(const CString& text) {
  const int validity = Validate(text, nullptr);
  if (m_nShowErrors && validity == kOutOfRange)
    MessageBox(u"Given value is out of range.\n", nullptr, MB_ICONERROR);
  else if (m_nShowErrors && validity == kNotANumber)
    MessageBox(u"Characters must be a number.\n", nullptr, MB_ICONERROR);
  return validity;
}

int CNumEdit::IsValid() const {
  CString text;
  GetWindowText(text);
  return Validate(text, nullptr);
}

BOOL CNumEdit::SetValue(float fValue) {
  if (fValue < m_fMin || fValue > m_fMax) return FALSE;
  CString format;
  BuildFormat(format, fValue);
  CString text;
  text.Format(format, fValue);
  SetWindowText(text);
  return TRUE;
}

float CNumEdit::GetValue() const {
  CString text;
  GetWindowText(text);
  float value = m_fMin;
  return Validate(text, &value) == kValid ? value : m_fMin;
}

void CNumEdit::BuildFormat(CString& format, float fValue) {
  CString shown;
  shown.Format(u"%g", fValue);
  const int point = shown.Find(u'.');
  if (point >= 0) {
    const int decimals = shown.GetLength() - point - 1;
    // The count only grows: 0.25 raises it to 2, and a later 3 is then shown as "3.00".
    if (decimals > m_nDecimals) m_nDecimals = static_cast<BYTE>(decimals);
  }
  // The leading digits are the least width of the whole text, filled with zeros: 5 without
  // decimals becomes "05".
  format.Format(u"%%0%d.%df", m_nLeadingDigits, m_nDecimals);
}

LRESULT CNumEdit::OnChar(WPARAM wParam, LPARAM) {
  if (wParam == u' ') return 0;
  // Must be read before Default() changes the text, as it is what a wrong keystroke is undone to.
  const float before = GetValue();
  Default();
  CString text;
  GetWindowText(text);
  float value = 0;
  switch (IsValidText(text)) {
    case kValid: {
      Validate(text, &value);
      CString format;
      BuildFormat(format, value);  // the decimals grow to what was typed
      break;
    }
    case kLoneSign:
      break;
    default: {
      SetValue(before);
      // With everything selected, the next character typed replaces the restored value.
      SetSel(0, -1);
      SendMessage(EM_SCROLLCARET);
      // What was typed on after the wrong character goes too.
      MSG waiting;
      while (::PeekMessageW(&waiting, m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE)) {
      }
      break;
    }
  }
  return 0;
}
