// Binds one object of a control class to each window of that class: made at
// WM_NCCREATE, kept in the window's extra bytes, deleted at WM_NCDESTROY.
#pragma once

#include <memory>

#include "commctrl/common_controls.h"
#include "user/window.h"

namespace pelko::commctrl {

// What every control object has: its window, its font, and the way to tell
// its parent.
class ControlBase {
 public:
  explicit ControlBase(HWND window) : m_hWnd(window) {}
  virtual ~ControlBase() = default;
  ControlBase(const ControlBase&) = delete;
  ControlBase& operator=(const ControlBase&) = delete;

  HWND Window() const { return m_hWnd; }
  DWORD Style() const { return (DWORD)GetWindowLongW(m_hWnd, GWL_STYLE); }
  int Id() const { return GetDlgCtrlID(m_hWnd); }
  // The font set with WM_SETFONT, or the stock GUI font.
  HFONT Font() const;
  // Sends WM_NOTIFY with `header` (its first three fields filled here) to the parent.
  LRESULT Notify(UINT code, NMHDR* header) const;
  LRESULT Notify(UINT code) const {
    NMHDR header{};
    return Notify(code, &header);
  }
  // The window that hears this control's notifications (the parent, or the owner of a popup).
  HWND NotifyWindow() const;

 protected:
  // WM_SETFONT and WM_GETFONT; true when the message was one of them.
  bool HandleFont(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HWND m_hWnd;
  HFONT m_font = nullptr;
  HWND m_notifyWindow = nullptr;  // set by controls that can be told another parent
};

template <class Control>
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtrW(window, 0));
  if (message == WM_NCCREATE && control == nullptr) {
    auto made = std::make_unique<Control>(window, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(made.release()));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    std::unique_ptr<Control> owned(control);
    SetWindowLongPtrW(window, 0, 0);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return control->WindowProc(message, wParam, lParam);
}

// The object of a control window of class `Control`, or null.
template <class Control>
Control* ControlOf(HWND window) {
  return reinterpret_cast<Control*>(GetWindowLongPtrW(window, 0));
}

// Registers a global class whose windows carry one control object.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle);

}  // namespace pelko::commctrl
