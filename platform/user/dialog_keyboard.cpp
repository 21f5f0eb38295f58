// The keyboard interface of dialogs: Tab and Shift+Tab over WS_TABSTOP,
// arrows within a WS_GROUP, Enter for the default button, Esc for Cancel,
// and mnemonics, each unless the focused control asks for the key itself.
#include <cwctype>
#include <vector>

#include "user/buttons.h"
#include "user/control_paint.h"
#include "user/dialog_focus.h"
#include "user/dialog_state.h"
#include "user/dialogs.h"
#include "user/input.h"
#include "user/messagebox.h"
#include "user/statics.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

constexpr UINT kSelectText = 0x00B1;  // EM_SETSEL

bool Usable(HWND w) { return IsWindowVisible(w) && IsWindowEnabled(w); }
DWORD Style(HWND w) { return (DWORD)GetWindowLongW(w, GWL_STYLE); }
LRESULT Code(HWND w) { return SendMessageW(w, WM_GETDLGCODE, 0, 0); }

// The dialog's controls in tab order; a child with WS_EX_CONTROLPARENT
// lends its own controls instead of being one.
void Collect(HWND parent, std::vector<HWND>& out) {
  // A hidden or disabled container keeps its whole subtree out, while plain controls are listed
  // whatever their state, so the callers must test that themselves.
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
      if (Usable(c)) Collect(c, out);
    } else {
      out.push_back(c);
    }
  }
}

std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> controls;
  Collect(dialog, controls);
  return controls;
}

// Also -1 for a window inside an ordinary control, such as a combo box's edit, because Collect
// does not look into those.
int IndexOf(const std::vector<HWND>& list, HWND w) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == w) return (int)i;
  return -1;
}

// The next (or previous) control from `at` that `accept` takes, wrapping
// within [begin, end); `at` itself only when nothing else is.
HWND Step(const std::vector<HWND>& list, int begin, int end, int at, bool previous, bool (*accept)(HWND)) {
  const int count = end - begin;
  if (count <= 0) return nullptr;
  // In the range 2 to 5, end excluded, going on from 4 gives (2 + 1) % 3 = 0, which is index 2;
  // going back from 2 gives -1, which the added count turns into 2, so index 4. The last round, n
  // == count, comes to `at` itself. A negative `at` starts with the first item, or with the last
  // when going back.
  for (int n = 1; n <= count; ++n) {
    int i = at < 0 ? (previous ? end - n : begin + n - 1)
                   : begin + (((at - begin) + (previous ? -n : n)) % count + count) % count;
    if (accept(list[(size_t)i])) return list[(size_t)i];
  }
  return nullptr;
}

bool IsTabStop(HWND w) { return Usable(w) && (Style(w) & WS_TABSTOP); }

bool IsPushButton(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// Which push button looks like the default: the focused one, else the dialog's.
void ShowDefaultButton(HWND dialog, HWND focus) {
  const bool focusIsPush = focus && IsPushButton(Code(focus));
  const int defaultId = LOWORD(PelkoDialogDefaultId(dialog));
  for (HWND c : Controls(dialog)) {
    const LRESULT code = Code(c);
    if (!IsPushButton(code)) continue;
    const bool wanted = focusIsPush ? c == focus : GetDlgCtrlID(c) == defaultId;
    const bool shown = (code & DLGC_DEFPUSHBUTTON) != 0;
    // Sent only where the look differs, so the other buttons are not redrawn for nothing.
    if (wanted != shown) SendMessageW(c, BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// The character a control's text marks with '&', lower-cased; 0 without one.
WCHAR MnemonicOf(HWND control) {
  const std::u16string text = WindowText(control);
  // In "Save && &Exit" the doubled ampersand is skipped whole and the answer is e. An ampersand at
  // the very end marks nothing, as the loop stops one short.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return (WCHAR)std::towlower((wint_t)text[i + 1]);
  }
  return 0;
}

// A static that shows '&' as it is has no mnemonic.
bool ShowsPrefixLiterally(HWND w) {
  WCHAR name[16];
  const int n = GetClassNameW(w, name, 16);
  return n == 6 && std::u16string(name) == u"Static" && (Style(w) & SS_NOPREFIX);
}

bool Mnemonic(HWND dialog, WCHAR typed) {
  const WCHAR wanted = (WCHAR)std::towlower((wint_t)typed);
  if (wanted == 0) return false;
  const std::vector<HWND> list = Controls(dialog);
  const int start = IndexOf(list, GetFocus());
  const int count = (int)list.size();
  for (int n = 1; n <= count; ++n) {
    // The focused control is tried last, so that controls sharing a letter can take turns as the
    // focus moves. With 5 controls and the focus at 3 the order is 4, 0, 1, 2, 3; with the focus
    // outside the list it is 0 to 4.
    const int i = ((start < 0 ? -1 : start) + n) % count;
    HWND c = list[(size_t)i];
    if (!IsWindowVisible(c)) continue;
    const LRESULT code = Code(c);
    if ((code & DLGC_STATIC) && ShowsPrefixLiterally(c)) continue;
    if (MnemonicOf(c) != wanted) continue;
    // Tested before the enabled check, so a disabled label still works. The key counts as used
    // even when no tab stop is found.
    if (code & DLGC_STATIC) {
      // A label hands the focus to the control after it.
      HWND next = Step(list, 0, count, i, false, IsTabStop);
      if (next) PelkoDialogSetFocus(dialog, next);
      return true;
    }
    if (!IsWindowEnabled(c)) continue;
    // A push button is just sent the click; anything else is given the focus first, and check
    // boxes and radio buttons are then clicked too.
    if (IsPushButton(code)) {
      SendMessageW(c, BM_CLICK, 0, 0);
    } else {
      PelkoDialogSetFocus(dialog, c);
      if (code & DLGC_BUTTON) SendMessageW(c, BM_CLICK, 0, 0);
    }
    return true;
  }
  return false;
}

void PressDefault(HWND dialog) {
  HWND focus = GetFocus();
  HWND button = nullptr;
  int id = 0;
  // A focused push button wins over the dialog's default. Otherwise the dialog is asked by
  // message, so its own procedure can answer, and IDOK stands in when there is no default. If no
  // control has that id, WM_COMMAND still goes out with a null handle.
  if (focus && IsChild(dialog, focus) && IsPushButton(Code(focus))) {
    button = focus;
    id = GetDlgCtrlID(focus);
  } else {
    const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    id = HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK;
    button = GetDlgItem(dialog, id);
  }
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
}

void PressCancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  // Only a Cancel button that exists and is disabled blocks the command; a dialog without one
  // still gets IDCANCEL, with a null handle.
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
}

void MoveInGroup(HWND dialog, bool previous) {
  HWND focus = GetFocus();
  HWND next = GetNextDlgGroupItem(dialog, focus, previous);
  if (next == nullptr || next == focus) return;
  PelkoDialogSetFocus(dialog, next);
  // Arrows select as they move only among automatic radio buttons; other controls just take the
  // focus.
  if ((Code(next) & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(next, BM_CLICK, 0, 0);
}

// True when the dialog manager took the key.
bool HandleKey(HWND dialog, const MSG& msg) {
  const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, (LPARAM)&msg);
  // This code covers Enter and Esc as well, while the narrower ones below keep back only Tab or
  // the arrows.
  if (code & DLGC_WANTALLKEYS) return false;
  switch (msg.wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      // With lParam 0, wParam is a direction, 1 for backwards, and not a window handle.
      SendMessageW(dialog, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(dialog, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      return true;
    case VK_RETURN: PressDefault(dialog); return true;
    case VK_ESCAPE: PressCancel(dialog); return true;
  }
  return false;
}

bool HandleChar(HWND dialog, const MSG& msg) {
  const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, (LPARAM)&msg);
  // A control that wants characters gets them here, so a bare letter works as a mnemonic only
  // elsewhere. Alt with a letter comes as WM_SYSCHAR and does not pass this test.
  if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return false;
  // The characters of keys the manager used up go no further.
  if (msg.wParam == u'\t') return !(code & DLGC_WANTTAB);
  if (msg.wParam == u'\r' || msg.wParam == 0x1B) return true;
  return Mnemonic(dialog, (WCHAR)msg.wParam);
}

}  // namespace

void PelkoDialogSetFocus(HWND dialog, HWND control) {
  // The button looks are settled before the focus moves, which is why the coming focus is passed
  // in and GetFocus is not asked.
  ShowDefaultButton(dialog, control);
  SetFocus(control);
  if (Code(control) & DLGC_HASSETSEL) SendMessageW(control, kSelectText, 0, -1);
}

LRESULT PelkoDialogDefaultId(HWND dialog) {
  int id = 0;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { id = s.defaultId; });
  return id ? MAKELONG(id, DC_HASDEFID) : 0;
}

extern "C" HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> list = Controls(dialog);
  HWND next = Step(list, 0, (int)list.size(), IndexOf(list, control), previous != FALSE, IsTabStop);
  return next ? next : control;
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  const std::vector<HWND> list = Controls(dialog);
  const int at = IndexOf(list, control);
  // A control outside the list has no group, so the whole dialog is searched from its first item,
  // or from its last when going back.
  if (at < 0) return Step(list, 0, (int)list.size(), -1, previous != FALSE, Usable);
  // A group runs from a control with WS_GROUP up to the next one that has it: with the style on
  // items 0, 2 and 5, item 3 gives begin 2 and end 5.
  int begin = at;
  while (begin > 0 && !(Style(list[(size_t)begin]) & WS_GROUP)) --begin;
  int end = at + 1;
  while (end < (int)list.size() && !(Style(list[(size_t)end]) & WS_GROUP)) ++end;
  HWND next = Step(list, begin, end, at, previous != FALSE, Usable);
  return next ? next : control;
}

extern "C" BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (dialog == nullptr || msg == nullptr || msg->hwnd == nullptr) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  bool used = false;
  switch (msg->message) {
    case WM_KEYDOWN: used = HandleKey(dialog, *msg); break;
    case WM_CHAR: used = HandleChar(dialog, *msg); break;
    case WM_SYSCHAR: used = Mnemonic(dialog, (WCHAR)msg->wParam); break;
  }
  // Unused messages are dispatched here, so after TRUE the caller must not translate or dispatch
  // the message again. A key-down the manager used is not translated here.
  if (!used) {
    TranslateMessage(msg);
    DispatchMessageW(msg);
  }
  return TRUE;
}
