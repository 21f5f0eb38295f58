// DefDlgProc and the dialog class "#32770": the dialog procedure first, then
// what every dialog does (focus kept across activation, the default button,
// WM_CLOSE as Cancel, its font and background).
#include "gdi/gdi.h"
#include "user/control_paint.h"
#include "user/dialog_focus.h"
#include "user/dialog_placement.h"
#include "user/dialog_state.h"
#include "user/dialogs.h"
#include "user/buttons.h"
#include "user/input.h"
#include "user/messagebox.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// Messages whose answer is the dialog procedure's result itself, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG:
      return true;
  }
  return false;
}

// Edit and list box fields get the window colours, the other messages the button face. The brush
// returned belongs to the system, so the receiver must not delete it.
LRESULT DefaultColors(HDC dc, UINT message) {
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  return (LRESULT)GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

// Focus outside the dialog leaves the earlier saved control in place.
void SaveFocus(HWND dialog) {
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus)) PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { s.savedFocus = focus; });
}

// Copies the handle out first, because the checks and the focus change call into windows, which
// must not happen under the state lock.
void RestoreFocus(HWND dialog) {
  HWND saved = nullptr;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { saved = s.savedFocus; });
  // The saved control may have been destroyed, moved elsewhere, disabled or hidden since; the
  // first tab stop then takes its place.
  if (saved == nullptr || !IsWindow(saved) || !IsChild(dialog, saved) || !IsWindowEnabled(saved) ||
      !IsWindowVisible(saved))
    saved = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (saved) PelkoDialogSetFocus(dialog, saved);
}

LRESULT SetDefaultId(HWND dialog, int id) {
  // Read before the new id is stored, as the old button could not be found afterwards. Going from
  // id 1 to 2, button 1 is redrawn plain and button 2 as the default. The WM_GETDLGCODE answers
  // keep controls that are not push buttons from being restyled.
  const int old = LOWORD(PelkoDialogDefaultId(dialog));
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { s.defaultId = id; });
  if (old != id) {
    if (HWND oldButton = old ? GetDlgItem(dialog, old) : nullptr)
      if (SendMessageW(oldButton, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
        SendMessageW(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND newButton = id ? GetDlgItem(dialog, id) : nullptr)
      if (SendMessageW(newButton, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
        SendMessageW(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
  return TRUE;
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      HDC dc = (HDC)wParam;
      // Sent to the dialog itself so that its procedure can choose the brush; if it declines, the
      // message comes back here and DefaultColors answers.
      HBRUSH brush = (HBRUSH)SendMessageW(dialog, WM_CTLCOLORDLG, wParam, (LPARAM)dialog);
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefaultColors((HDC)wParam, message);
    case WM_PAINT: {
      // Painting nothing still erases the background.
      PAINTSTRUCT paint;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      if (wParam == 0 && BeginPaint(dialog, &paint)) EndPaint(dialog, &paint);
      return 0;
    }
    case WM_CLOSE: {
      // Closing is cancelling, unless Cancel is there and disabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // Posted, not sent, so the command is handled after WM_CLOSE has returned. Without a Cancel
      // button it still goes out, with a null control handle.
      if (cancel == nullptr || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      else
        MessageBeep(0);
      return 0;
    }
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case WM_ACTIVATE:
      // Saving works only while the focus is still inside the dialog, so it is done as the dialog
      // loses activation.
      if (LOWORD(wParam) == WA_INACTIVE) SaveFocus(dialog);
      else RestoreFocus(dialog);
      return 0;
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lParam means wParam is the control's handle; otherwise wParam is a
      // direction: 0 goes to the next tab stop, 1 to the previous one.
      HWND target = LOWORD(lParam) ? (HWND)wParam : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (target) PelkoDialogSetFocus(dialog, target);
      return 0;
    }
    case DM_GETDEFID: return PelkoDialogDefaultId(dialog);
    case DM_SETDEFID: return SetDefaultId(dialog, (int)wParam);
    case DM_REPOSITION:
      // Wholly into the work area of its monitor, as the platform's dialog manager does.
      RepositionIntoWorkArea(dialog);
      return 0;
    case WM_GETFONT: {
      HFONT font = nullptr;
      PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { font = s.font; });
      return (LRESULT)font;
    }
    case WM_SETFONT:
      // A font set from outside remains its sender's, so ownsFont is cleared and PelkoForgetDialog
      // will not delete it. A font the dialog owned is deleted here when a different one replaces
      // it.
      PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
        if (s.ownsFont && s.font != (HFONT)wParam) DeleteObject(s.font);
        s.font = (HFONT)wParam;
        s.ownsFont = false;
      });
      return 0;
    case WM_NCDESTROY: {
      // Default handling runs first and the state is dropped last, since WM_NCDESTROY is the final
      // message a window gets.
      const LRESULT result = DefWindowProcW(dialog, message, wParam, lParam);
      PelkoForgetDialog(dialog);
      return result;
    }
  }
  return DefWindowProcW(dialog, message, wParam, lParam);
}

LRESULT CALLBACK DialogClassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(dialog, message, wParam, lParam);
}

// Registered during static initialisation; the constant exists for that side effect.
// DLGWINDOWEXTRA gives the windows of this class the extra bytes that hold DWLP_MSGRESULT and
// DWLP_DLGPROC.
[[maybe_unused]] const bool g_registered =
    RegisterSystemClass(u"#32770", DialogClassProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, COLOR_BTNFACE);

}  // namespace

namespace {

// The dialog procedure: from the window data once it is there, so that
// SetWindowLongPtr(DWLP_DLGPROC) replaces it.
DLGPROC DialogProcedure(HWND dialog) {
  DLGPROC proc = nullptr;
  bool inWindow = false;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
    proc = s.proc;
    inWindow = s.procInWindow;
  });
  // With 8-byte pointers DWLP_DLGPROC is 8, so the class needs at least 16 extra bytes. A class
  // with fewer keeps its procedure in the dialog state alone.
  const bool hasRoom = GetClassLongPtrW(dialog, GCL_CBWNDEXTRA) >= (ULONG_PTR)(DWLP_DLGPROC + sizeof(LONG_PTR));
  if (!hasRoom) return proc;
  if (inWindow) return (DLGPROC)GetWindowLongPtrW(dialog, DWLP_DLGPROC);
  // The first call copies the procedure into the window data and later calls read it from there.
  // The window call sits between the two locked accesses, not inside either.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, (LONG_PTR)proc);
  PelkoWithDialogState(dialog, [](PelkoDialogState& s) { s.procInWindow = true; });
  return proc;
}

}  // namespace

extern "C" LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Must come before the procedure is looked up: messages arrive while the window is still being
  // created, and the pending state is what holds the procedure then.
  PelkoAdoptPendingDialog(dialog);
  DLGPROC proc = DialogProcedure(dialog);
  INT_PTR handled = 0;
  if (proc) {
    // Cleared before each call, so a procedure that returns TRUE without setting a result answers
    // 0 and not a value left from an earlier message.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    handled = proc(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog; its window data can no longer be read, so the
    // raw return value is the answer.
    if (!IsWindow(dialog)) return handled;
  }
  // A brush returned for WM_CTLCOLOREDIT is passed on as it is, while TRUE for WM_COMMAND yields
  // what the procedure stored in DWLP_MSGRESULT. Zero means not handled and leads to the default
  // handling.
  if (handled) return AnswersDirectly(message) ? handled : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
  return DefaultDialogMessage(dialog, message, wParam, lParam);
}
