/*
 * Turns a dialog template into a window bound to a C++ object and runs it modally or modelessly.
 * Both creation paths meet in CreateIndirect, which arms a hook so that the object is attached
 * while the window is being made; WM_INITDIALOG then reaches OnInitDialog through AfxDlgProc,
 * still inside the creation call. A failure there travels back through m_bInitFailed. DoModal goes
 * on to run the modal loop on the finished window, and OnOK or OnCancel ends it through EndDialog.
 */
#include "mfc/dialog.h"

#include <vector>

#include "base/codepage.h"
#include "mfc/winapp.h"
#include "mfc/winthread.h"
#include "resources/resapi.h"
#include "user/dialog_template.h"
#include "user/user.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

namespace {

constexpr WORD kDialogInitType = 240;

HINSTANCE ResourceModule() { return AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr; }

// The text is measured first and then converted into a string of that size. The source length is
// passed explicitly, so no terminator is counted: the two bytes 82 A0 give a length of 1.
std::u16string FromCodePage932(const std::string& text) {
  if (text.empty()) return std::u16string();
  const int length = MultiByteToWideChar(932, 0, text.data(), (int)text.size(), nullptr, 0);
  std::u16string wide((size_t)(length > 0 ? length : 0), u'\0');
  if (length > 0) MultiByteToWideChar(932, 0, text.data(), (int)text.size(), wide.data(), length);
  return wide;
}

}  // namespace

// MFC's pre-translation inside the modal loop: the windows from the message's
// target up to its top-level window may take it (a dialog's keys go to IsDialogMessage).
bool PelkoMfcPreTranslateModal(MSG* msg, void*) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg) != FALSE;
  for (HWND hwnd = msg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr && wnd->PreTranslateMessage(msg)) return true;
    // GetParent answers the owner for a popup, so without this stop the walk would leave the
    // dialog and offer its messages to the owner window as well.
    if (!(::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

// The framework's safe owner: the parent's top-level window, or without a
// parent the main window's last active popup (a panel it owns that was
// clicked, a dialog over it); the modal loop then holds off the top of that
// window's owner chain too.
HWND PelkoMfcModalOwner(CWnd* pParentWnd) {
  HWND owner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
  if (owner == nullptr) {
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread && thread->m_pMainWnd ? thread->m_pMainWnd : (AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr);
    if (main && main->m_hWnd) owner = ::GetLastActivePopup(main->m_hWnd);
  }
  return PelkoModalOwner(owner);
}

CDialog::CDialog() : m_lpszTemplateName(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr) {}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Only the pointer is kept, and it is read again at creation and in OnInitDialog, so a name string
// must stay valid until then.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_nIDHelp(0), m_pParentWnd(pParentWnd) {}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
  return dialog ? dialog->OnInitDialog() : TRUE;
}

BOOL CDialog::CreateFromResource(HWND hWndParent) {
  HINSTANCE module = ResourceModule();
  HRSRC found = ::FindResourceW(module, m_lpszTemplateName, RT_DIALOG);
  if (found == nullptr) return FALSE;
  return CreateIndirect(::LockResource(::LoadResource(module, found)), ::SizeofResource(module, found), hWndParent);
}

BOOL CDialog::CreateIndirect(const void* lpDialogTemplate, DWORD nSize, HWND hWndParent) {
  m_bInitFailed = false;
  PelkoSetNextCreateHook(&CWnd::AttachOnCreate, this);
  HWND hWnd = PelkoCreateDialogFromTemplate(ResourceModule(), lpDialogTemplate, nSize, hWndParent, &AfxDlgProc, 0);
  // Disarmed even after a failed creation, so that a leftover hook cannot bind a later window to
  // this object.
  PelkoSetNextCreateHook(nullptr, nullptr);
  // OnInitDialog has already run by now, so a valid handle alone does not mean success.
  if (hWnd != nullptr && m_bInitFailed) {
    ::DestroyWindow(hWnd);
    ::SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  return hWnd != nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A null parent leaves the one given to the constructor in force.
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
  return CreateFromResource(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal() {
  HWND owner = PelkoMfcModalOwner(m_pParentWnd);
  if (!CreateFromResource(owner)) return -1;
  return PelkoRunModalDialog(m_hWnd, owner, &PelkoMfcPreTranslateModal, this);
}

void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::OnInitDialog() {
  if (!ExecuteDlgInit(m_lpszTemplateName)) {
    m_bInitFailed = true;
    ::EndDialog(m_hWnd, -1);
    return FALSE;
  }
  // The strings are in the boxes before this first exchange, so it can select among them.
  UpdateData(FALSE);
  return TRUE;
}

BOOL CDialog::ExecuteDlgInit(LPCTSTR lpszResourceName) {
  if (lpszResourceName == nullptr) return TRUE;
  HINSTANCE module = ResourceModule();
  HRSRC found = ::FindResourceW(module, lpszResourceName, MAKEINTRESOURCEW(kDialogInitType));
  if (found == nullptr) return TRUE;  // most templates have none
  const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(module, found)));
  std::vector<pelko::user::DialogInitEntry> entries;
  // The whole block is parsed before a string is sent, so a damaged one leaves the controls
  // unfilled.
  if (!pelko::user::ParseDialogInit(data, ::SizeofResource(module, found), entries)) return FALSE;
  for (const auto& entry : entries) {
    UINT message = 0;
    if (entry.message == PELKO_DLGINIT_COMBOBOX_STRING) message = CB_ADDSTRING;
    else if (entry.message == PELKO_DLGINIT_LISTBOX_STRING) message = LB_ADDSTRING;
    else continue;  // other records (control data) mean nothing here
    const std::u16string text = FromCodePage932(entry.text);
    ::SendDlgItemMessageW(m_hWnd, entry.controlId, message, 0, (LPARAM)text.c_str());
  }
  return TRUE;
}

BOOL CDialog::OnCmdMsg(UINT nID, UINT nCode, CCmdUI* pCmdUI) {
  if (CWnd::OnCmdMsg(nID, nCode, pCmdUI)) return TRUE;
  // IDOK (1) and IDCANCEL (2) fall below the range and stop here, so a child dialog's buttons
  // cannot trigger its parent's; 0x8000 passes and 0xF000 does not.
  if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000) return FALSE;
  CWnd* parent = GetParent();
  return parent != nullptr && parent != this && parent->OnCmdMsg(nID, nCode, pCmdUI);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return ::IsDialogMessageW(m_hWnd, pMsg);
  return FALSE;
}

void CDialog::OnOK() {
  // A failed exchange or validation keeps the dialog open for correction.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// With lParam 0, wParam gives the direction: 0 for the next control, nonzero for the previous one.
void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)pWndCtrl->m_hWnd, TRUE);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }
// The answer packs DC_HASDEFID into the high word and the id into the low word, so IDOK comes back
// as 0x534B0001; 0 means no default button.
DWORD CDialog::GetDefID() const { return (DWORD)::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0); }
