/*
 * Makes a dialog resource into a child window of the sheet and turns the sheet's notifications
 * into virtual calls. CreatePage copies the template, rewrites its styles and creates the dialog
 * from the copy. Title and TemplateSize parse the same resource without a window, so the sheet can
 * label its tabs and size itself before a page is made. From then on OnNotify is the way in: it
 * maps each PSN_ code it knows to one overridable member and its BOOL to the answer the sheet
 * reads.
 */
#include "mfc/propertypage.h"

#include <vector>

#include "mfc/winapp.h"
#include "resources/resapi.h"
#include "user/dialog_template.h"
#include "user/user.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

namespace {

HINSTANCE ResourceModule() { return AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr; }

// Returns a copy because MakeChildTemplate writes into it, and resource memory is read-only. A
// missing resource gives an empty vector, which MakeChildTemplate turns down by its size.
std::vector<uint8_t> TemplateBytes(LPCTSTR name) {
  HINSTANCE module = ResourceModule();
  HRSRC found = ::FindResourceW(module, name, RT_DIALOG);
  if (found == nullptr) return {};
  const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(module, found)));
  return std::vector<uint8_t>(data, data + ::SizeofResource(module, found));
}

// The caller makes sure that four bytes exist from at on; there is no check here.
uint32_t ReadDword(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

void WriteDword(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(value >> (8 * i));
}

// Whatever frame the template asks for, a page is a child inside the sheet
// whose controls take part in the sheet's tab order.
bool MakeChildTemplate(std::vector<uint8_t>& bytes) {
  const bool extended = bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  // An extended template has version, signature and help ID first, so its extended style is at 8
  // and its style at 12. A plain one starts with the style at 0 and the extended style at 4.
  const size_t styleAt = extended ? 12 : 0, exStyleAt = extended ? 8 : 4;
  if (bytes.size() < (extended ? 16u : 8u)) return false;
  // Dropping WS_VISIBLE keeps the page hidden until the sheet has asked it with PSN_SETACTIVE.
  const uint32_t frame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED;
  WriteDword(bytes, styleAt, (ReadDword(bytes, styleAt) & ~frame) | WS_CHILD | DS_CONTROL);
  WriteDword(bytes, exStyleAt, ReadDword(bytes, exStyleAt) | WS_EX_CONTROLPARENT);
  return true;
}

}  // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {}

BOOL CPropertyPage::CreatePage(HWND hWndSheet) {
  std::vector<uint8_t> bytes = TemplateBytes(m_lpszTemplateName);
  if (!MakeChildTemplate(bytes)) {
    ::SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  // Set again for each window, as the same page object may be opened more than once.
  m_bFirstSetActive = true;
  return CreateIndirect(bytes.data(), (DWORD)bytes.size(), hWndSheet);
}

CString CPropertyPage::Title() const {
  if (m_nIDCaption != 0) {
    char16_t title[256];
    if (::LoadStringW(ResourceModule(), m_nIDCaption, title, 256) > 0) return CString(title);
  }
  const std::vector<uint8_t> bytes = TemplateBytes(m_lpszTemplateName);
  pelko::user::DialogTemplate parsed;
  if (!pelko::user::ParseDialogTemplate(bytes.data(), bytes.size(), parsed)) return CString();
  return CString(parsed.title.c_str());
}

SIZE CPropertyPage::TemplateSize() const {
  const std::vector<uint8_t> bytes = TemplateBytes(m_lpszTemplateName);
  pelko::user::DialogTemplate parsed;
  if (!pelko::user::ParseDialogTemplate(bytes.data(), bytes.size(), parsed)) return SIZE{0, 0};
  return SIZE{parsed.cx, parsed.cy};
}

void CPropertyPage::SetModified(BOOL bChanged) {
  HWND sheet = ::GetParent(m_hWnd);
  if (sheet != nullptr) ::SendMessageW(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

BOOL CPropertyPage::OnSetActive() {
  // The first showing was filled by OnInitDialog already.
  if (m_bFirstSetActive) m_bFirstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = (const NMHDR*)lParam;
  // Only the sheet's own notifications are handled here; those of the page's controls go on to
  // CDialog.
  if (header == nullptr || header->hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wParam, lParam, pResult);
  LRESULT result = 0;
  switch (header->code) {
    case PSN_SETACTIVE: result = OnSetActive() ? 0 : -1; break;
    // The sense is reversed: TRUE from OnKillActive lets go, but TRUE as the answer holds the
    // page.
    case PSN_KILLACTIVE: result = OnKillActive() ? FALSE : TRUE; break;
    case PSN_APPLY: result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: result = OnQueryCancel() ? FALSE : TRUE; break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
  }
  if (pResult) *pResult = result;
  return TRUE;
}
