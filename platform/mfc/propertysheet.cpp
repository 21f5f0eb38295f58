/*
 * Runs a tabbed dialog whose template is built in memory and whose pages are steered by
 * notifications. DoModal and Create both go through CreateSheet, which ties the object to the new
 * window; AfxPropertySheetProc then calls BuildSheet during WM_INITDIALOG, and that ends by
 * showing the start page. Tab clicks, Ctrl+Tab and SetActivePage on an open sheet first ask the
 * old page through LeavePage, then call ShowPage, and m_nActive moves only when the new page has
 * agreed. OK and Apply share ApplyShownPages, while OK, Cancel and EndDialog close the window
 * through Finish.
 */
#include "mfc/propertysheet.h"

#include <algorithm>
#include <string>

#include "mfc/winapp.h"
#include "resources/resapi.h"
#include "user/dialog_template.h"
#include "user/user.h"

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

HINSTANCE ResourceModule() { return AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr; }

constexpr DWORD kSheetStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;

// An extended template without items: the frame, its class and caption, and
// the pages' font, so that the sheet's dialog units are the pages' own.
class SheetTemplate {
 public:
  // Writes the fields in the fixed order of an extended dialog template, so no call here can
  // change places. The buffer is moved out at the end, so each call needs a fresh SheetTemplate.
  std::vector<uint8_t> Build(DWORD style, DWORD exStyle, const std::u16string& className, const std::u16string& caption,
                             const pelko::user::DialogTemplate* font) {
    if (font != nullptr && font->hasFont) style |= DS_SETFONT;
    Word(1), Word(0xFFFF), Dword(0), Dword(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | exStyle), Dword(style);
    Word(0);  // no items: the sheet makes its controls itself
    // Position and size stay zero; BuildSheet works out the real size once the font and the tabs
    // are known.
    for (int i = 0; i < 4; ++i) Word(0);
    Word(0);  // no menu
    if (className.empty()) Word(0);
    else String(className);
    String(caption);
    if (style & DS_SETFONT) {
      // These fields may follow only when DS_SETFONT is in the style, as a reader of the template
      // goes by that bit.
      Word(font->pointSize), Word(font->weight);
      m_bytes.push_back(font->italic ? 1 : 0);
      m_bytes.push_back(font->charset);
      String(font->faceName);
    }
    return std::move(m_bytes);
  }

 private:
  void Word(uint16_t w) {
    m_bytes.push_back((uint8_t)w);
    m_bytes.push_back((uint8_t)(w >> 8));
  }
  void Dword(uint32_t d) {
    Word((uint16_t)d);
    Word((uint16_t)(d >> 16));
  }
  void String(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<uint8_t> m_bytes;
};

pelko::user::DialogTemplate PageTemplate(LPCTSTR name) {
  pelko::user::DialogTemplate parsed;
  HINSTANCE module = ResourceModule();
  HRSRC found = ::FindResourceW(module, name, RT_DIALOG);
  if (found != nullptr)
    pelko::user::ParseDialogTemplate(static_cast<const uint8_t*>(::LockResource(::LoadResource(module, found))),
                                     ::SizeofResource(module, found), parsed);
  return parsed;
}

HWND MakeButton(HWND sheet, int id, const char16_t* text, DWORD style, const RECT& r) {
  HWND button = ::CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, sheet, (HMENU)(INT_PTR)id, nullptr, nullptr);
  ::SendMessageW(button, WM_SETFONT, ::SendMessageW(sheet, WM_GETFONT, 0, 0), FALSE);
  return button;
}

}  // namespace

INT_PTR CALLBACK AfxPropertySheetProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  // The create hook set in CreateSheet has attached the object by now, which is why the window can
  // be looked up here.
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(hWnd));
  if (sheet == nullptr) return TRUE;
  if (!sheet->BuildSheet()) {
    // The answer to WM_INITDIALOG speaks only about the focus and cannot report a failure. The
    // flag carries it to CreateSheet, which destroys the window.
    sheet->m_bInitFailed = true;
    return FALSE;
  }
  return sheet->OnInitDialog();
}

CPropertySheet::CPropertySheet() : m_pParentWnd(nullptr), m_nStartPage(0) {}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage((int)iSelectPage) {
  char16_t caption[256];
  if (::LoadStringW(ResourceModule(), nIDCaption, caption, 256) > 0) m_strCaption = caption;
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage((int)iSelectPage) {}

// The sheet stores the bare pointer and never deletes it, so the page must outlive its use here.
// On an open sheet the tab appears at once, but the page's window waits until it is first shown.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (pPage == nullptr) return;
  m_pages.push_back(pPage);
  if (m_hWnd != nullptr) m_tabCtrl.InsertItem(GetPageCount() - 1, pPage->Title());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[(size_t)nPage] : nullptr;
}

int CPropertySheet::GetActiveIndex() const { return m_hWnd != nullptr ? m_nActive : m_nStartPage; }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (m_hWnd == nullptr) {
    m_nStartPage = nPage;
    return TRUE;
  }
  return SelectPage(nPage);
}

BOOL CPropertySheet::PreCreateWindow(CREATESTRUCT&) { return TRUE; }  // a dialog's own class unless asked

BOOL CPropertySheet::CreateSheet(HWND hWndOwner, DWORD dwStyle, DWORD dwExStyle) {
  // The first page also supplies the font below, so front() needs at least one page.
  if (m_pages.empty()) return FALSE;
  CREATESTRUCT cs{};
  cs.style = dwStyle;
  cs.dwExStyle = dwExStyle;
  cs.hwndParent = hWndOwner;
  cs.lpszName = m_strCaption;
  if (!PreCreateWindow(cs)) return FALSE;
  std::u16string className;
  WNDCLASSEXW info{sizeof info};
  // An atom is ruled out before the name is read as a string. A name that is not registered leaves
  // className empty, and the template then asks for the standard dialog class.
  if (cs.lpszClass != nullptr && !IS_INTRESOURCE(cs.lpszClass) && ::GetClassInfoExW(ResourceModule(), cs.lpszClass, &info))
    className = cs.lpszClass;
  const pelko::user::DialogTemplate font = PageTemplate(m_pages.front()->m_lpszTemplateName);
  const std::vector<uint8_t> bytes =
      SheetTemplate().Build(cs.style, cs.dwExStyle, className, std::u16string((LPCTSTR)m_strCaption), &font);
  // The state of an earlier opening is cleared before the window is made, because BuildSheet
  // already runs inside the creation call. With m_nActive at -1 the first ShowPage finds no old
  // page to hide.
  m_bInitFailed = false;
  m_bActivated = false;
  m_nActive = -1;
  m_changed.clear();
  // The hook gives the object its m_hWnd during creation, in time for BuildSheet. It is taken off
  // right afterwards so that it cannot catch a later window.
  PelkoSetNextCreateHook(&CWnd::AttachOnCreate, this);
  HWND hWnd = PelkoCreateDialogFromTemplate(ResourceModule(), bytes.data(), bytes.size(), hWndOwner,
                                            &AfxPropertySheetProc, 0);
  PelkoSetNextCreateHook(nullptr, nullptr);
  if (hWnd != nullptr && m_bInitFailed) {
    ::DestroyWindow(hWnd);
    ::SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  return hWnd != nullptr;
}

BOOL CPropertySheet::BuildSheet() {
  // These are lengths in dialog units, not rectangles: margin 7, button 50 by 14, gap 4.
  // MapDialogRect scales them to pixels by the sheet's font.
  RECT units{7, 7, 50, 14}, gap{4, 0, 0, 0};
  ::MapDialogRect(m_hWnd, &units);
  ::MapDialogRect(m_hWnd, &gap);
  const int margin = units.left, buttonWidth = units.right, buttonHeight = units.bottom;
  // The display area fits the largest page.
  RECT page{0, 0, 0, 0};
  // The pages have no windows yet, so their templates are measured. Width and height are taken
  // separately: pages of 200 by 100 and 150 by 120 pixels give an area of 200 by 120.
  for (CPropertyPage* p : m_pages) {
    const SIZE size = p->TemplateSize();
    RECT r{0, 0, size.cx, size.cy};
    ::MapDialogRect(m_hWnd, &r);
    page.right = std::max(page.right, r.right);
    page.bottom = std::max(page.bottom, r.bottom);
  }
  InitCommonControls();
  HWND tab = ::CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                               margin, margin, 0, 0, m_hWnd, (HMENU)(INT_PTR)AFX_IDC_TAB_CONTROL, nullptr, nullptr);
  if (tab == nullptr || !m_tabCtrl.AttachBorrowed(tab)) return FALSE;
  m_tabCtrl.SetFont(GetFont(), FALSE);
  // The labels must be in before AdjustRect, since the height of the tab row depends on them and
  // on the font.
  for (int i = 0; i < GetPageCount(); ++i) m_tabCtrl.InsertItem(i, m_pages[(size_t)i]->Title());
  RECT tabRect = page;
  // TRUE grows the display area to the whole control around it. The later call with FALSE goes the
  // other way and finds the display area inside the placed control.
  m_tabCtrl.AdjustRect(TRUE, &tabRect);
  const int tabWidth = tabRect.right - tabRect.left, tabHeight = tabRect.bottom - tabRect.top;
  m_tabCtrl.MoveWindow(margin, margin, tabWidth, tabHeight, FALSE);
  m_pageRect = RECT{0, 0, tabWidth, tabHeight};
  m_tabCtrl.AdjustRect(FALSE, &m_pageRect);
  // AdjustRect answers relative to the tab control, but the pages are children of the sheet, so
  // the control's own offset is added.
  m_pageRect.left += margin, m_pageRect.right += margin;
  m_pageRect.top += margin, m_pageRect.bottom += margin;

  // OK, Cancel and Apply under the tabs, at the right.
  const int top = margin + tabHeight + margin;
  int right = margin + tabWidth;
  const struct {
    int id;
    const char16_t* text;
    DWORD style;
  } buttons[] = {{ID_APPLY_NOW, u"適用(&A)", WS_DISABLED}, {IDCANCEL, u"キャンセル", 0}, {IDOK, u"OK", BS_DEFPUSHBUTTON}};
  // Each button is placed leftwards from the last. With a right edge of 307, width 75 and gap 6,
  // Apply spans 232 to 307, Cancel 151 to 226 and OK 70 to 145.
  for (const auto& b : buttons) {
    MakeButton(m_hWnd, b.id, b.text, b.style, RECT{right - buttonWidth, top, right, top + buttonHeight});
    right -= buttonWidth + gap.left;
  }
  // The buttons were made right to left; the tab order runs left to right.
  // The tabs lie under everything: the pages go over their display area, and
  // the tabs (clipped by their siblings) never paint over a page. The tab
  // order still runs tabs, page, buttons, round.
  ::SetWindowPos(::GetDlgItem(m_hWnd, IDOK), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(::GetDlgItem(m_hWnd, IDCANCEL), ::GetDlgItem(m_hWnd, IDOK), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessageW(m_hWnd, DM_SETDEFID, IDOK, 0);

  RECT window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // Window size less client size is the frame, which is added to the content. With margin 10, tabs
  // 300 wide, a window of 116 and a client area of 100, the width is 320 + 16 = 336.
  const int width = 2 * margin + tabWidth + (window.right - window.left) - client.right;
  const int height = top + buttonHeight + margin + (window.bottom - window.top) - client.bottom;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Grown to its pages where the dialog manager put it small: the platform's
  // sheet then moves itself wholly onto the work area.
  ::SendMessageW(m_hWnd, DM_REPOSITION, 0, 0);
  // A start page out of range is pulled in: 7 on a sheet of three pages opens page 2. If that page
  // cannot be made or refuses to be shown, the whole sheet fails to open.
  return ShowPage(std::clamp(m_nStartPage, 0, GetPageCount() - 1));
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

// The page must have a window. The message is sent, not posted, so its answer is ready on return.
LRESULT CPropertySheet::NotifyPage(CPropertyPage* pPage, UINT code) {
  PSHNOTIFY notify{{m_hWnd, 0, code}, 0};
  return ::SendMessageW(pPage->m_hWnd, WM_NOTIFY, 0, (LPARAM)&notify);
}

BOOL CPropertySheet::LeavePage() {
  CPropertyPage* page = GetPage(m_nActive);
  // A sheet with no page shown has nothing to ask and counts as free to leave.
  return page == nullptr || page->m_hWnd == nullptr || NotifyPage(page, PSN_KILLACTIVE) == FALSE;
}

// Does not ask the old page; callers do that first where it is needed. Each failure returns before
// the old page is hidden or m_nActive changes, so the sheet stays as it was.
BOOL CPropertySheet::ShowPage(int nPage) {
  CPropertyPage* page = GetPage(nPage);
  if (page == nullptr) return FALSE;
  if (page->m_hWnd == nullptr) {
    // What the page puts in its controls as it opens is no change of the user's.
    m_bMakingPage = true;
    const BOOL made = page->CreatePage(m_hWnd);
    m_bMakingPage = false;
    if (!made) return FALSE;
    // Above the tabs, and before the buttons in the tab order.
    ::SetWindowPos(page->m_hWnd, HWND_TOP, m_pageRect.left, m_pageRect.top,
                   m_pageRect.right - m_pageRect.left, m_pageRect.bottom - m_pageRect.top, SWP_NOACTIVATE);
  }
  // A page that refuses here keeps its hidden window, so later PSN_APPLY and PSN_RESET rounds
  // still reach it.
  if (NotifyPage(page, PSN_SETACTIVE) == -1) return FALSE;
  if (CPropertyPage* old = GetPage(m_nActive); old != nullptr && old != page && old->m_hWnd) {
    // The keys must not stay with a page that goes out of sight: the tabs take them.
    HWND focus = ::GetFocus();
    if (focus == old->m_hWnd || ::IsChild(old->m_hWnd, focus)) m_tabCtrl.SetFocus();
    old->ShowWindow(SW_HIDE);
  }
  page->ShowWindow(SW_SHOW);
  // Setting the selection by message sends no TCN_SELCHANGE, so this does not come back through
  // OnNotify.
  m_tabCtrl.SetCurSel(nPage);
  m_nActive = nPage;
  return TRUE;
}

BOOL CPropertySheet::SelectPage(int nPage) {
  if (GetPage(nPage) == nullptr) return FALSE;
  // Choosing the page already shown succeeds without validating it or notifying it.
  if (nPage == m_nActive) return TRUE;
  return LeavePage() && ShowPage(nPage);
}

BOOL CPropertySheet::ApplyShownPages() {
  // The shown page must pass PSN_KILLACTIVE first: by default that moves its controls' contents
  // into its members, which OnApply then works with.
  if (!LeavePage()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[(size_t)i];
    if (page->m_hWnd == nullptr) continue;  // never shown: nothing to save
    const LRESULT answer = NotifyPage(page, PSN_APPLY);
    // Brings the refusing page forward without LeavePage, as the shown page has already let go
    // above. Pages earlier in the loop have applied by then and are not undone.
    if (answer == PSNRET_INVALID && i != m_nActive) ShowPage(i);
    if (answer != PSNRET_NOERROR) return FALSE;
  }
  m_changed.clear();
  HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW);
  // The keys must not be left with a disabled button.
  if (::GetFocus() == apply) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(m_hWnd, IDOK), TRUE);
  ::EnableWindow(apply, FALSE);
  return TRUE;
}

void CPropertySheet::Finish(int nResult) {
  m_bEnded = true;
  m_nResult = nResult;
  // Kept for GetActiveIndex and for the next opening; max turns -1, no page shown, into 0.
  m_nStartPage = std::max(m_nActive, 0);
  ::EndDialog(m_hWnd, nResult);
  DestroyWindow();
}

void CPropertySheet::EndDialog(int nEndID) {
  if (m_hWnd != nullptr) Finish(nEndID);
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = PelkoMfcModalOwner(m_pParentWnd);
  m_bEnded = false;
  m_bModeless = false;
  m_nResult = -1;
  if (!CreateSheet(owner, kSheetStyle, 0)) return -1;
  const INT_PTR result = PelkoRunModalDialog(m_hWnd, owner, &PelkoMfcPreTranslateModal, this);
  // A sheet closed through Finish gives the result stored there; otherwise the modal loop's own
  // answer stands.
  return m_bEnded ? m_nResult : result;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  // One object holds one window at a time.
  if (m_hWnd != nullptr) return FALSE;
  if (pParentWnd != nullptr) m_pParentWnd = pParentWnd;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  m_bEnded = false;
  m_bModeless = true;
  m_nResult = -1;
  return CreateSheet(owner, (dwStyle == (DWORD)-1 ? kSheetStyle : dwStyle) | WS_VISIBLE, dwExStyle);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // The application's other windows keep their keys.
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  const bool control = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  int step = 0;
  if (pMsg->message == WM_KEYDOWN && control && pMsg->wParam == VK_TAB) step = shift ? -1 : 1;
  else if (pMsg->message == WM_KEYDOWN && control && pMsg->wParam == VK_NEXT) step = 1;
  else if (pMsg->message == WM_KEYDOWN && control && pMsg->wParam == VK_PRIOR) step = -1;
  if (step != 0 && GetPageCount() > 0) {
    // Adding the count keeps the remainder from going negative: from page 0 of 3, step -1 gives (0
    // - 1 + 3) % 3 = 2. The key is used up even when the page refuses to be left.
    SelectPage((m_nActive + step + GetPageCount()) % GetPageCount());
    return TRUE;
  }
  // A modeless sheet has no loop of its own: the dialog keys are taken here.
  return m_bModeless && ::IsDialogMessageW(m_hWnd, pMsg);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_CHANGED:
      if (m_bMakingPage) return 0;
      // Changes are kept by page window, so repeated reports count once, and Apply goes grey only
      // when the last changed page takes its change back.
      m_changed.insert((HWND)wParam);
      ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), TRUE);
      return 0;
    case PSM_UNCHANGED:
      m_changed.erase((HWND)wParam);
      if (m_changed.empty()) ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), FALSE);
      return 0;
    case PSM_SETCURSEL: return SelectPage((int)wParam);
    case PSM_APPLY: return ApplyShownPages();
    case PSM_GETTABCONTROL: return (LRESULT)m_tabCtrl.m_hWnd;
    case PSM_ISDIALOGMESSAGE: return lParam && ::IsDialogMessageW(m_hWnd, (MSG*)lParam);
    case PSM_GETCURRENTPAGEHWND: {
      CPropertyPage* page = GetPage(m_nActive);
      return (LRESULT)(page ? page->m_hWnd : nullptr);
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !m_bActivated) {
        // The keys start on the tabs, though the page comes first in Tab's round.
        m_bActivated = true;
        // The base class goes first so that the focus move below has the last word.
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, (WPARAM)m_tabCtrl.m_hWnd, TRUE);
        return result;
      }
      break;
    case WM_DESTROY:
      m_tabCtrl.Detach();  // the tab control goes with the sheet
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Enter and Esc, turned into IDOK and IDCANCEL by the dialog keys, also pass: their high word is
  // 0, the value of BN_CLICKED.
  if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDOK:
      // A page that refuses keeps the sheet open.
      if (ApplyShownPages()) Finish(IDOK);
      return TRUE;
    case IDCANCEL:
      // The page shown may refuse (it asks the user, say).
      if (CPropertyPage* shown = GetPage(m_nActive); shown && shown->m_hWnd && NotifyPage(shown, PSN_QUERYCANCEL))
        return TRUE;
      // Each page made so far hears of the cancel while its window still exists, since Finish
      // destroys the sheet and its children.
      for (CPropertyPage* page : m_pages)
        if (page->m_hWnd != nullptr) NotifyPage(page, PSN_RESET);
      Finish(IDCANCEL);
      return TRUE;
    case ID_APPLY_NOW: ApplyShownPages(); return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = (const NMHDR*)lParam;
  if (header == nullptr || header->hwndFrom != m_tabCtrl.m_hWnd) return CWnd::OnNotify(wParam, lParam, pResult);
  if (header->code == TCN_SELCHANGING) {
    // TRUE as the result blocks the tab change, hence the reversed answer of LeavePage.
    if (pResult) *pResult = !LeavePage();
    return TRUE;
  }
  if (header->code == TCN_SELCHANGE) {
    // The control has already moved its selection, and the old page let go at TCN_SELCHANGING, so
    // only ShowPage is left. If the new page refuses, the selection is put back to match
    // m_nActive.
    if (!ShowPage(m_tabCtrl.GetCurSel())) m_tabCtrl.SetCurSel(m_nActive);
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, pResult);
}
