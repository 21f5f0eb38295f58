/*
 * Moves a title and an address between public strings and the dialog's controls, and takes the
 * caption from the edit mode, where any non-zero value means a change.
 */
#include "DlgIEPGAdd.h"

#include "dialogs_scan_ids.h"

CDlgIEPGAdd::CDlgIEPGAdd(CWnd* pParent) : CDialog(IDD_IEPG_SITE_ENTRY, pParent) {}

CDlgIEPGAdd::~CDlgIEPGAdd() = default;

void CDlgIEPGAdd::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_IEPG_TITLE, m_strTitle);
  DDX_Text(pDX, IDC_IEPG_URL, m_strUrl);
}

BOOL CDlgIEPGAdd::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  caption.Format(u"iEPG %s", m_nEditMode ? u"修正" : u"追加");
  SetWindowText(caption);
  return TRUE;
}
