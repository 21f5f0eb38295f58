/*
 * Gives the controls their shared font handling, notifications and class registration. Notify
 * fills the header and sends it synchronously to the window NotifyWindow picks: an explicitly set
 * one first, then the parent of a child, then the owner of a popup. The font handle is borrowed
 * and never deleted here.
 */
#include "commctrl/control_window.h"

#include "gdi/gdi.h"

namespace pelko::commctrl {

HFONT ControlBase::Font() const {
  return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HWND ControlBase::NotifyWindow() const {
  if (m_notifyWindow) return m_notifyWindow;
  if (Style() & WS_CHILD) return GetParent(m_hWnd);
  return GetWindow(m_hWnd, GW_OWNER);
}

LRESULT ControlBase::Notify(UINT code, NMHDR* header) const {
  header->hwndFrom = m_hWnd;
  header->idFrom = (UINT_PTR)Id();
  header->code = code;
  HWND target = NotifyWindow();
  return target ? SendMessageW(target, WM_NOTIFY, header->idFrom, (LPARAM)header) : 0;
}

bool ControlBase::HandleFont(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_SETFONT) {
    m_font = (HFONT)wParam;
    if (LOWORD(lParam)) InvalidateRect(m_hWnd, nullptr, TRUE);
    result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    // Answers null while no font has been set, although Font falls back to the stock font.
    result = (LRESULT)m_font;
    return true;
  }
  return false;
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle) {
  WNDCLASSEXW wc{sizeof wc};
  wc.style = classStyle | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // Reserves the slot at offset 0 where ControlWindowProc keeps the pointer to the control object.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = nullptr;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

}  // namespace pelko::commctrl
