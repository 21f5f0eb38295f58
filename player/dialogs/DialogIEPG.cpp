/*
 * Lets the user edit a list of web sites and open one in the browser. The list control is the
 * working copy: OnInitDialog fills it from the ini file, the add, change and delete commands alter
 * only its rows, and OnOK writes all rows back. m_strIniPath therefore has to be set before the
 * dialog is run. Commands act on the selected row and do nothing without one.
 */
#include "DialogIEPG.h"

#include "kernel/process.h"

#include "DlgIEPGAdd.h"
#include "IepgSiteFile.h"
#include "dialogs_scan_ids.h"

namespace {

CString ProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(u'\\') + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDialogIEPG, CDialog)
ON_BN_CLICKED(IDC_IEPG_OPEN, OnOpenSite)
ON_BN_CLICKED(IDC_IEPG_ADD, OnAdd)
ON_BN_CLICKED(IDC_IEPG_CHANGE, OnChange)
ON_BN_CLICKED(IDC_IEPG_DELETE, OnDelete)
ON_COMMAND(ID_LIST_ADD_ROW, OnAdd)
ON_COMMAND(ID_LIST_DELETE_ROW, OnDelete)
ON_COMMAND(ID_LIST_PREVIOUS_ROW, OnPreviousRow)
ON_COMMAND(ID_LIST_NEXT_ROW, OnNextRow)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_IEPG_LIST, OnItemChanged)
ON_NOTIFY(NM_DBLCLK, IDC_IEPG_LIST, OnDoubleClick)
END_MESSAGE_MAP()

CDialogIEPG::CDialogIEPG(CWnd* pParent)
    : CDialog(IDD_IEPG_SITES, pParent), m_strIniPath(ProgramFolder() + u"iepg.ini") {}

CDialogIEPG::~CDialogIEPG() = default;

void CDialogIEPG::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_IEPG_LIST, m_list);
}

BOOL CDialogIEPG::PreTranslateMessage(MSG* pMsg) {
  // The dialog's shortcuts are tried first; otherwise the base class could take the same keys for
  // dialog navigation.
  if (m_hAccel != nullptr && TranslateAcceleratorW(m_hWnd, m_hAccel, pMsg)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDialogIEPG::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hAccel = LoadAcceleratorsW(AfxGetApp() != nullptr ? AfxGetApp()->m_hInstance : nullptr,
                               MAKEINTRESOURCEW(IDR_LIST_DIALOG_KEYS));
  m_list.InsertColumn(0, u"サイト", LVCFMT_LEFT, 150);
  m_list.InsertColumn(1, u"URL", LVCFMT_LEFT, 210);
  m_list.SetWholeRowSelect(TRUE);
  // Nothing is selected at the start; OnItemChanged enables these buttons once a row is.
  for (int id : {IDC_IEPG_OPEN, IDC_IEPG_CHANGE, IDC_IEPG_DELETE}) GetDlgItem(id)->EnableWindow(FALSE);
  for (const IepgSite& site : ReadIepgSites(m_strIniPath)) AppendRow(site.title, site.url);
  return TRUE;
}

void CDialogIEPG::AppendRow(const CString& title, const CString& url) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), title);
  m_list.SetItemText(row, 1, url);
}

int CDialogIEPG::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CDialogIEPG::SelectRow(int row) {
  // Index -1 addresses all rows, so the old selection is cleared before the new row is marked and
  // one row stays selected.
  m_list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
}

// Only a web page is opened: the shell would also start a program or open a file.
void CDialogIEPG::OnOpenSite() {
  const int row = SelectedRow();
  if (row < 0) return;
  const CString url = m_list.GetItemText(row, 1);
  if (!IsWebAddress(url)) {
    AfxMessageBox(u"http:// または https:// で始まるアドレスだけを開くことができます。", MB_OK);
    return;
  }
  CWaitCursor wait;
  ShellExecuteW(m_hWnd, u"open", url, nullptr, nullptr, SW_SHOWNORMAL);
  // WM_CLOSE ends a dialog the way Cancel does, so OnOK does not run and changes made to the list
  // in this session are not written.
  PostMessage(WM_CLOSE);
}

void CDialogIEPG::OnAdd() {
  CDlgIEPGAdd entry(this);
  if (entry.DoModal() == IDOK) AppendRow(entry.m_strTitle, entry.m_strUrl);
}

void CDialogIEPG::OnChange() {
  const int row = SelectedRow();
  if (row < 0) return;
  CDlgIEPGAdd entry(this);
  // The mode and the present texts have to be in place before DoModal creates the entry dialog's
  // window. The row is touched only after OK, so cancelling leaves it as it was.
  entry.m_nEditMode = 1;
  entry.m_strTitle = m_list.GetItemText(row, 0);
  entry.m_strUrl = m_list.GetItemText(row, 1);
  if (entry.DoModal() != IDOK) return;
  m_list.SetItemText(row, 0, entry.m_strTitle);
  m_list.SetItemText(row, 1, entry.m_strUrl);
}

void CDialogIEPG::OnDelete() {
  const int row = SelectedRow();
  if (row >= 0) m_list.DeleteItem(row);
}

void CDialogIEPG::OnPreviousRow() {
  const int row = SelectedRow();
  // Stops at the first row instead of wrapping round; a row of -1, meaning no selection, fails the
  // same test.
  if (m_list.GetItemCount() > 1 && row > 0) SelectRow(row - 1);
}

void CDialogIEPG::OnNextRow() {
  const int row = SelectedRow();
  // Unlike the previous-row test, this one must rule out -1 explicitly: -1 + 1 is 0, which would
  // pass the upper bound and select the first row.
  if (m_list.GetItemCount() > 1 && row >= 0 && row + 1 < m_list.GetItemCount()) SelectRow(row + 1);
}

void CDialogIEPG::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  // A row that loses selection and focus reports a new state of 0 and disables the buttons. When
  // the selection moves, the notification for the newly selected row enables them again.
  const BOOL any = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->uNewState != 0;
  for (int id : {IDC_IEPG_OPEN, IDC_IEPG_CHANGE, IDC_IEPG_DELETE}) GetDlgItem(id)->EnableWindow(any);
  *pResult = 0;
}

void CDialogIEPG::OnDoubleClick(NMHDR*, LRESULT* pResult) {
  OnOpenSite();
  *pResult = 0;
}

// "閉じる" saves; if the file cannot be written the dialog stays open with the list.
void CDialogIEPG::OnOK() {
  std::vector<IepgSite> sites;
  // Rows are collected in display order, which becomes the order handed to the writer.
  for (int row = 0; row < m_list.GetItemCount(); ++row)
    sites.push_back({m_list.GetItemText(row, 0), m_list.GetItemText(row, 1)});
  if (!WriteIepgSites(m_strIniPath, sites)) {
    AfxMessageBox(u"iepg.ini を保存することができないです。", MB_OK);
    return;
  }
  CDialog::OnOK();
}
