// CPropertyPage: one page of a CPropertySheet, a child dialog made from its
// template when the sheet first shows it.
#pragma once

#include "commctrl/propsheet.h"
#include "mfc/dialog.h"

class PELKO_API CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  // The tab shows string nIDCaption, or the template's caption when it is 0.
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  // Enables the sheet's Apply button (or takes this page's change back).
  void SetModified(BOOL bChanged = TRUE);

  // The sheet shows the page; FALSE keeps it from showing.
  virtual BOOL OnSetActive();
  // The sheet leaves the page; FALSE (the data do not validate) keeps it.
  virtual BOOL OnKillActive();
  // OK or Apply on a page that was shown: runs OnOK; FALSE keeps the sheet open.
  virtual BOOL OnApply();
  // Cancel on a page that was shown: runs OnCancel.
  virtual void OnReset();
  // Asked of the page shown before the sheet cancels; FALSE keeps the sheet open.
  virtual BOOL OnQueryCancel();
  // Unlike a dialog's, a page's OK and Cancel do not end anything.
  void OnOK() override;
  void OnCancel() override;

  // The sheet's keys (Tab across pages, Enter, Esc) are the sheet's to take.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  friend class CPropertySheet;
  // Makes the page a child of the sheet; FALSE when the template is missing or damaged.
  BOOL CreatePage(HWND hWndSheet);
  CString Title() const;
  // The template's size in dialog units.
  SIZE TemplateSize() const;

  UINT m_nIDCaption;
  bool m_bFirstSetActive = true;
};
