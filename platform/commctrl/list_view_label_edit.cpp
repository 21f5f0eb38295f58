/*
 * Runs one in-place edit at a time by subclassing an Edit child of the list. Begin creates and
 * hooks the box, EditProc turns Enter, Esc and a lost focus into End, and End reports through
 * m_ended. Close clears m_edit first, and a null m_edit is what makes later messages pass straight
 * through to the edit's own procedure.
 */
#include "commctrl/list_view_label_edit.h"

#include <utility>

#include "user/edits.h"
#include "user/input.h"
#include "user/user.h"

namespace pelko::commctrl {

namespace {

// The longest label the box takes, as the list's own text buffer holds it.
constexpr int kLabelLimit = 259;

}  // namespace

ListViewLabelEdit::~ListViewLabelEdit() { Abandon(); }

HWND ListViewLabelEdit::Begin(HWND list, int item, const RECT& box, const std::u16string& text, HFONT font) {
  Abandon();
  HWND edit = CreateWindowExW(0, u"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, box.left,
                              box.top, box.right - box.left, box.bottom - box.top, list, nullptr, nullptr, nullptr);
  if (edit == nullptr) return nullptr;
  m_edit = edit;
  m_item = item;
  SendMessageW(edit, WM_SETFONT, (WPARAM)font, FALSE);
  SendMessageW(edit, EM_LIMITTEXT, kLabelLimit, 0);
  // Must come before the procedure is swapped, because EditProc finds its object through this
  // value.
  SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
  ShowWindow(edit, SW_SHOW);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  return edit;
}

void ListViewLabelEdit::Close() {
  // Forgotten before it is destroyed: destroying a focused box loses the
  // focus, which must not end the edit a second time.
  HWND edit = std::exchange(m_edit, nullptr);
  m_item = -1;
  if (edit == nullptr) return;
  // Both the focus and the parent have to be read while the box still exists. The list gets the
  // focus back only if the box held it, so a focus that has moved elsewhere stays there.
  const bool hadFocus = GetFocus() == edit;
  HWND list = GetParent(edit);
  DestroyWindow(edit);
  if (hadFocus && IsWindow(list)) SetFocus(list);
}

void ListViewLabelEdit::End(bool keep) {
  if (m_edit == nullptr) return;
  // Item and text are copied out first, since Close resets m_item and destroys the window.
  const int item = m_item;
  std::u16string text;
  if (keep) {
    // One extra place for the terminator; the second resize trims to the count actually copied.
    text.resize((size_t)GetWindowTextLengthW(m_edit) + 1);
    text.resize((size_t)GetWindowTextW(m_edit, text.data(), (int)text.size()));
  }
  Close();
  m_ended(item, keep ? &text : nullptr);
}

void ListViewLabelEdit::Abandon() { Close(); }

LRESULT CALLBACK ListViewLabelEdit::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ListViewLabelEdit*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  const WNDPROC original = self ? self->m_editProc : nullptr;
  if (self == nullptr || original == nullptr || self->m_edit != edit)
    return original ? CallWindowProcW(original, edit, message, wParam, lParam) : DefWindowProcW(edit, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE:
      // Enter and Esc belong to the box, not to the dialog around the list.
      return CallWindowProcW(original, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        self->End(wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == u'\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit handles the loss first, because End destroys its window.
      const LRESULT result = CallWindowProcW(original, edit, message, wParam, lParam);
      self->End(true);
      return result;
    }
  }
  return CallWindowProcW(original, edit, message, wParam, lParam);
}

}  // namespace pelko::commctrl
