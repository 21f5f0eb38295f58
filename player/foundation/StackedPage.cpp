/*
 * Gives a dialog page its strip frame and passes keyboard messages on to the parent window.
 * Erasing the background paints the frame, and each size change rebuilds the window region. The
 * two free functions do that work for TStackedDialog as well, so pages and dialog share one way of
 * painting and shaping.
 */
#include "StackedPage.h"

BEGIN_MESSAGE_MAP(TStackedPage, CDialog)
  ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void ApplyStackedFrameRegion(HWND window, const StackedFrame& frame) {
  RECT rect{};
  GetWindowRect(window, &rect);
  HRGN region = frame.CreateRegion(rect.right - rect.left, rect.bottom - rect.top);
  // After a successful SetWindowRgn the system owns the region, so it is deleted here only on
  // failure. A null region leaves the window's present shape alone.
  if (region != nullptr && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
}

void PaintStackedFrame(HWND window, HDC dc, const StackedFrame& frame, COLORREF fill) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0, 0), so right and bottom are its width and height.
  frame.Paint(dc, client.right, client.bottom, fill);
}

TStackedPage::TStackedPage(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

TStackedPage::~TStackedPage() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL TStackedPage::SetFrameBitmaps(HBITMAP top, HBITMAP bottom, HBITMAP left, HBITMAP background, HBITMAP right,
                                   COLORREF transparent) {
  m_frame.SetBitmaps(top, bottom, left, background, right, transparent);
  return TRUE;
}

BOOL TStackedPage::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

BOOL TStackedPage::PreTranslateMessage(MSG* pMsg) {
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      ::PostMessageW(::GetParent(m_hWnd), pMsg->message, pMsg->wParam, pMsg->lParam);
      // TRUE ends the handling here: the key is neither translated nor dispatched to the control
      // that has the focus.
      return TRUE;
    default:
      return CDialog::PreTranslateMessage(pMsg);
  }
}

LRESULT TStackedPage::OnEraseBkgnd(WPARAM wParam, LPARAM) {
  PaintStackedFrame(m_hWnd, reinterpret_cast<HDC>(wParam), m_frame, m_crBackground);
  return TRUE;
}

void TStackedPage::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  ApplyStackedFrameRegion(m_hWnd, m_frame);
}
