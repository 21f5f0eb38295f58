// CDialog: a window made from a dialog template, modal (DoModal) or
// modeless (Create), with OnInitDialog, OnOK/OnCancel and data exchange.
#pragma once

#include "mfc/wnd.h"

class PELKO_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  // Modeless: the window stays until DestroyWindow.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  using CWnd::Create;  // the window-class form stays reachable
  // Modal: the owner (the parent's top-level window, else the main window's
  // last active popup) is disabled until EndDialog; answers its result, or
  // -1 when the dialog could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  // Runs the template's RT_DLGINIT strings and the first data exchange.
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // A command id (0x8000 to 0xEFFF) that the dialog does not handle goes on
  // to its parent, the owner of a popup.
  BOOL OnCmdMsg(UINT nID, UINT nCode, CCmdUI* pCmdUI) override;

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  // Adds the strings of an RT_DLGINIT resource to the dialog's combo and
  // list boxes; FALSE when the block is damaged.
  BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  // Makes the window from a template in memory, bound to this object.
  BOOL CreateIndirect(const void* lpDialogTemplate, DWORD nSize, HWND hWndParent);

  LPCTSTR m_lpszTemplateName;
  UINT m_nIDHelp;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  BOOL CreateFromResource(HWND hWndParent);
  bool m_bInitFailed = false;
};

// The owner of a modal window made with pParentWnd: the parent's top-level
// window, else the main window's last active popup.
PELKO_API HWND PelkoMfcModalOwner(CWnd* pParentWnd);
// What a modal loop does with each message first: the windows from its
// target up to its top-level window may take it.
PELKO_API bool PelkoMfcPreTranslateModal(MSG* pMsg, void* context);

// The dialog procedure of every CDialog: WM_INITDIALOG reaches OnInitDialog.
PELKO_API INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
