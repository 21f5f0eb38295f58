// CPropertySheet: pages behind a row of tabs with OK, Cancel and Apply. A
// page is made when it is first shown; OK and Apply reach only such pages.
#pragma once

#include <set>
#include <vector>

#include "mfc/propertypage.h"
#include "mfc/tabctrl.h"

// The sheet's tab control.
#define AFX_IDC_TAB_CONTROL 0x3020

class PELKO_API CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // Pages are shown in the order they are added.
  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return (int)m_pages.size(); }
  CPropertyPage* GetPage(int nPage) const;
  // While the sheet is open, the page shown; otherwise the page it opens on
  // (after it closes: the page it closed on).
  int GetActiveIndex() const;
  CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
  BOOL SetActivePage(int nPage);
  CTabCtrl* GetTabControl() { return m_hWnd ? &m_tabCtrl : nullptr; }

  // Modal, with the owner rule of CDialog::DoModal: IDOK, IDCANCEL, or -1
  // when the sheet or its first page could not be made.
  virtual INT_PTR DoModal();
  // Modeless: the sheet shows and this returns; OK and Cancel destroy its
  // window (the object stays, GetActiveIndex then says where it closed).
  // dwStyle -1 takes the sheet's own style.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
  using CWnd::Create;  // the window-class form stays reachable
  // Ends the sheet with a result, without asking the pages.
  void EndDialog(int nEndID);

  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // The sheet is a dialog of its own class unless cs.lpszClass names a registered one.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CString m_strCaption;
  CWnd* m_pParentWnd;

 private:
  friend INT_PTR CALLBACK AfxPropertySheetProc(HWND, UINT, WPARAM, LPARAM);
  BOOL CreateSheet(HWND hWndOwner, DWORD dwStyle, DWORD dwExStyle);
  // Makes the tab control, the buttons and the start page, and sizes the sheet.
  BOOL BuildSheet();
  LRESULT NotifyPage(CPropertyPage* pPage, UINT code);
  // TRUE when the page shown lets go of the focus of the sheet.
  BOOL LeavePage();
  BOOL ShowPage(int nPage);
  BOOL SelectPage(int nPage);
  // Sends PSN_APPLY to every page made so far; FALSE when one refused.
  BOOL ApplyShownPages();
  void Finish(int nResult);

  std::vector<CPropertyPage*> m_pages;
  CTabCtrl m_tabCtrl;
  RECT m_pageRect{};
  int m_nStartPage;
  int m_nActive = -1;
  std::set<HWND> m_changed;
  bool m_bInitFailed = false;
  bool m_bMakingPage = false;
  bool m_bEnded = false;
  bool m_bModeless = false;
  bool m_bActivated = false;
  int m_nResult = -1;
};

// The dialog procedure of every sheet: WM_INITDIALOG builds the sheet and
// reaches OnInitDialog.
PELKO_API INT_PTR CALLBACK AfxPropertySheetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
