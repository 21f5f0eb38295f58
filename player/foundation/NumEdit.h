// An edit control for numbers within a range: typing that would leave
// something else puts the last valid value back; values are shown with a
// fixed number of leading digits and as many decimals as were ever typed.
#pragma once

#include <afxwin.h>

#include <cfloat>

class CNumEdit : public CEdit {
  DECLARE_DYNAMIC(CNumEdit)
 public:
  // What a text is.
  enum Validity { kValid = 0, kOutOfRange = 1, kNotANumber = 2, kLoneSign = 3 };

  CNumEdit();
  ~CNumEdit() override;

  // Steps the value by step x nSteps, kept within the range.
  virtual void StepBy(int nSteps);
  virtual float GetStep() const;
  virtual void SetStep(float fStep);
  virtual void GetRange(float* pMin, float* pMax) const;
  virtual void SetRange(float fMin, float fMax);
  virtual int GetShowErrors() const;
  virtual void SetShowErrors(int nShow);
  // The text's validity; with show-errors on, a number out of range or not a
  // number is also told in an error box.
  virtual int IsValidText(const CString& text);
  // The window text's validity, told to nobody.
  virtual int IsValid() const;
  // FALSE outside the range; else shows the value formatted.
  virtual BOOL SetValue(float fValue);
  // The window text's value; the minimum when it is not a valid number.
  virtual float GetValue() const;
  // The printf format for value: the leading digits and the decimals, which
  // grow to the decimals value shows.
  virtual void BuildFormat(CString& format, float fValue);

 private:
  BYTE m_nDecimals = 0;
  BYTE m_nLeadingDigits = 2;
  int m_nShowErrors = 0;
  float m_fStep = 1.0f;
  float m_fMin = -FLT_MAX;
  float m_fMax = FLT_MAX;

  int Validate(const CString& text, float* value) const;

  afx_msg LRESULT OnChar(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
