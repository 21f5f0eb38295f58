/*
 * Keeps a list of page records and switches between the child pages placed at the placeholder.
 * Adding a page stores its record first and then creates the window, hidden until ShowPage or
 * ActivatePage is called. A switch hides the old page before the new one appears, calling the
 * page's own hooks and the dialog's OnPageChanged on the way. The dialog owns the page objects:
 * CreatePage supplies them and DestroyPage deletes them, at the latest when the dialog's window or
 * object goes.
 */
#include "StackedDialog.h"

#include "StackedPage.h"

BEGIN_MESSAGE_MAP(TStackedDialog, CDialog)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_SIZE()
  ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TStackedDialog::TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_placeholderId(placeholderId) {}

TStackedDialog::~TStackedDialog() {
  // Destroying the window runs OnDestroy, which already empties the list; the call after it covers
  // records left when there was no window.
  if (m_hWnd != nullptr) DestroyWindow();
  DestroyAllPages();
}

BOOL TStackedDialog::SetFrameBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                                     COLORREF transparent) {
  m_frame.SetBitmaps(top, bottom, left, background, right, transparent);
  return TRUE;
}

BOOL TStackedDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  return TRUE;
}

TStackedPageInfo* TStackedDialog::AddPage(UINT pageId, DWORD value1, DWORD value2, DWORD value3) {
  TStackedPageInfo record;
  record.pageId = pageId;
  record.value1 = value1;
  record.value2 = value2;
  record.value3 = value3;
  // The reference points at the element inside the list, which later additions don't move, so the
  // returned pointer holds until DestroyAllPages. The owner is set on this element because copying
  // a record leaves it out.
  TStackedPageInfo& info = m_pages.GetAt(m_pages.AddTail(record));
  info.owner = this;
  info.page = CreatePage(pageId);
  // The record stays in the list with created FALSE and no page, so activating, hiding or
  // destroying it does nothing.
  if (info.page == nullptr) return &info;
  info.page->Create(pageId, this);

  CRect placeholder;
  // GetWindowRect gives screen coordinates, but a child window is positioned in its parent's
  // client coordinates.
  if (CWnd* control = GetDlgItem(m_placeholderId)) {
    control->GetWindowRect(&placeholder);
    ScreenToClient(&placeholder);
  }
  info.page->SetWindowPos(nullptr, placeholder.left, placeholder.top, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  info.page->EnableWindow(TRUE);
  info.page->OnPageCreate();
  info.created = TRUE;
  return &info;
}

void TStackedDialog::ShowPage(UINT pageId) {
  TStackedPageInfo* target = nullptr;
  TStackedPageInfo* current = nullptr;
  // Both records are found before anything changes. An unknown id still hides the current page and
  // leaves none on view; the id of the page already shown hides it and shows it again, running
  // both hooks.
  for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;) {
    TStackedPageInfo& info = m_pages.GetNext(pos);
    if (target == nullptr && info.pageId == pageId) target = &info;
    if (current == nullptr && info.shown) current = &info;
  }
  if (current != nullptr) DeactivatePage(current);
  if (target != nullptr) ActivatePage(target);
}

TStackedPageInfo* TStackedDialog::GetActivePageInfo() {
  for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;) {
    TStackedPageInfo& info = m_pages.GetNext(pos);
    if (info.shown) return &info;
  }
  return nullptr;
}

UINT TStackedDialog::GetActivePageId() {
  const TStackedPageInfo* info = GetActivePageInfo();
  return info != nullptr ? info->pageId : 0;
}

void TStackedDialog::ActivatePage(TStackedPageInfo* info) {
  if (info == nullptr || info->page == nullptr) return;
  info->page->ShowWindow(SW_SHOW);
  info->page->Invalidate(TRUE);
  info->page->UpdateWindow();
  info->page->OnPageShow();
  // Set before OnPageChanged, so that a handler asking for the active page can already find this
  // one.
  info->shown = TRUE;
  OnPageChanged(info->pageId, TRUE);
}

void TStackedDialog::DeactivatePage(TStackedPageInfo* info) {
  if (info == nullptr || info->page == nullptr) return;
  info->page->OnPageHide();
  info->page->ShowWindow(SW_HIDE);
  info->shown = FALSE;
  OnPageChanged(info->pageId, FALSE);
}

void TStackedDialog::DestroyPage(TStackedPageInfo* info) {
  if (info == nullptr || !info->created) return;
  // Cleared first, so that a second call, even one made from the page's own hooks, returns at
  // once. The record itself stays in the list.
  info->created = FALSE;
  info->page->OnPageHide();
  info->page->OnPageDestroy();
  info->page->DestroyWindow();
  delete info->page;
  info->page = nullptr;
}

void TStackedDialog::DestroyAllPages() {
  for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;) DestroyPage(&m_pages.GetNext(pos));
  m_pages.RemoveAll();
}

LRESULT TStackedDialog::OnEraseBkgnd(WPARAM wParam, LPARAM) {
  PaintStackedFrame(m_hWnd, reinterpret_cast<HDC>(wParam), m_frame, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void TStackedDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // The region depends on the window's height, so it is rebuilt at each size change.
  ApplyStackedFrameRegion(m_hWnd, m_frame);
}

LRESULT TStackedDialog::OnLButtonDown(WPARAM, LPARAM lParam) {
  const LRESULT result = Default();
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ClientToScreen(m_hWnd, &point);
  // A press reported as being on the caption makes Windows run its usual window move; this message
  // carries screen coordinates, hence the conversion.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  return result;
}

void TStackedDialog::OnDestroy() {
  // WM_DESTROY reaches the parent before its children are destroyed, so the pages' hooks still run
  // with their windows in place.
  DestroyAllPages();
  CDialog::OnDestroy();
}
