// Making a dialog from its template: the window, its font and base units,
// its controls, WM_INITDIALOG and the first focus.
#include <algorithm>
#include <limits>

#include "base/errors.h"
#include "gdi/gdi.h"
#include "user/dialog_placement.h"
#include "user/dialog_state.h"
#include "user/dialog_template.h"
#include "user/dialog_units.h"
#include "user/dialogs.h"
#include "user/input.h"
#include "user/menu_bar.h"
#include "user/non_client.h"
#include "user/user.h"

using namespace pelko::user;

namespace {

// Null for any other number leaves the caller to pass it on as a registered class atom.
LPCWSTR PredefinedClass(uint16_t atom) {
  switch (atom) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
  }
  return nullptr;
}

// The text a control is created with: a string, or 0xFFFF and an ordinal.
std::u16string ItemText(const TemplateName& text) {
  if (!text.present) return std::u16string();
  if (text.numeric) return std::u16string{u'\xFFFF', (char16_t)text.number};
  return text.text;
}

// Where a top-level dialog goes, by the rules of user/dialog_placement.h.
POINT PlaceTopLevel(const DialogTemplate& t, HWND owner, int width, int height, const SIZE& base, const RECT& frame) {
  // In a work area from 0 to 1920 a dialog 400 wide gets left = (1920 - 400) / 2 = 760. One wider
  // than the area starts out left of it, which is left to MovedIntoWorkArea.
  if (t.style & DS_CENTER) {
    const RECT work = OwnerWorkArea(owner);
    const LONG left = work.left + (work.right - work.left - width) / 2;
    const LONG top = work.top + (work.bottom - work.top - height) / 2;
    const RECT placed = MovedIntoWorkArea(RECT{left, top, left + width, top + height}, work);
    return POINT{placed.left, placed.top};
  }
  // The template places the client area, and AdjustWindowRectEx has made frame.left and frame.top
  // zero or negative, so adding them gives the window's own corner. With x at 100 pixels and a
  // 3-pixel border the window starts at 97.
  POINT at{DialogToPixelsX(t.x, base) + frame.left, DialogToPixelsY(t.y, base) + frame.top};
  // An absolute position is already in screen coordinates and is used as it stands, without being
  // moved into a work area.
  if (t.style & DS_ABSALIGN) return at;
  if (owner) ClientToScreen(owner, &at);
  const RECT asked{at.x, at.y, at.x + width, at.y + height};
  const RECT placed = MovedIntoWorkArea(asked, WorkAreaOf(asked));
  return POINT{placed.left, placed.top};
}

// False makes the caller destroy the dialog; the controls made so far are its children and go with
// it.
bool CreateItems(HWND dialog, HINSTANCE instance, const DialogTemplate& t, HFONT font, const SIZE& base) {
  for (const DialogItemTemplate& item : t.items) {
    // Declared outside the branch because classArg may point into it until CreateWindowExW
    // returns.
    std::u16string className;
    LPCWSTR classArg = nullptr;
    if (item.windowClass.numeric) {
      classArg = PredefinedClass(item.windowClass.number);
      if (classArg == nullptr) classArg = MAKEINTATOM(item.windowClass.number);
    } else {
      className = item.windowClass.text;
      classArg = className.c_str();
    }
    const std::u16string text = ItemText(item.text);
    const int x = DialogToPixelsX(item.x, base), y = DialogToPixelsY(item.y, base);
    const int cx = DialogToPixelsX(item.cx, base), cy = DialogToPixelsY(item.cy, base);
    LPVOID creationData = item.creationData.empty() ? nullptr : (LPVOID)item.creationData.data();
    // Each item is made a child whatever style its template gives, since a popup would not be
    // among the dialog's child windows.
    HWND control = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, classArg, text.c_str(),
                                   (item.style | WS_CHILD) & ~WS_POPUP, x, y, cx, cy, dialog,
                                   (HMENU)(UINT_PTR)item.id, instance, creationData);
    if (control == nullptr) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    // No redraw is asked for, as the dialog was created without WS_VISIBLE and is shown only at
    // the end.
    if (font) SendMessageW(control, WM_SETFONT, (WPARAM)font, FALSE);
  }
  return true;
}

}  // namespace

HWND PelkoCreateDialogFromTemplate(HINSTANCE instance, const void* data, size_t size, HWND parent, DLGPROC proc,
                                   LPARAM param) {
  DialogTemplate t;
  if (!ParseDialogTemplate((const uint8_t*)data, size, t)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  PelkoDialogState state;
  state.proc = proc;
  state.font = CreateDialogFont(t);
  state.ownsFont = state.font != nullptr;
  state.baseUnits = MeasureBaseUnits(state.font);
  const SIZE base = state.baseUnits;
  const HFONT font = state.font;

  const bool child = (t.style & WS_CHILD) != 0;
  // A top-level dialog is owned by a root window even when the caller passes one of its controls;
  // a child dialog keeps the given window as its parent.
  HWND owner = parent && !child ? GetAncestor(parent, GA_ROOT) : parent;
  // A menu the template names is the dialog's menu bar.
  HMENU menu = nullptr;
  // A child window has no menu bar, and its menu argument is a control id, so a menu named there
  // is ignored.
  if (t.menu.present && !child) {
    const std::u16string menuName = t.menu.text;
    menu = PelkoLoadMenuForDialog(instance, t.menu.numeric ? (LPCWSTR)(ULONG_PTR)t.menu.number : menuName.c_str());
    if (menu == nullptr) {
      if (state.ownsFont) DeleteObject(state.font);
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  }
  // The template gives the client area; the frame, caption and menu bar come around it.
  RECT frame{0, 0, DialogToPixelsX(t.cx, base), DialogToPixelsY(t.cy, base)};
  const DWORD exStyle = t.exStyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  AdjustWindowRectEx(&frame, t.style, menu != nullptr, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT at = child ? POINT{DialogToPixelsX(t.x, base), DialogToPixelsY(t.y, base)}
                   : PlaceTopLevel(t, owner, width, height, base, frame);

  std::u16string className = u"#32770";
  LPCWSTR classArg = className.c_str();
  if (t.windowClass.present) {
    if (t.windowClass.numeric) classArg = MAKEINTATOM(t.windowClass.number);
    else className = t.windowClass.text, classArg = className.c_str();
  }
  // The state is left waiting before the window is made, because window procedures get messages
  // inside CreateWindowExW, before there is a handle to keep the state under.
  PelkoSetPendingDialog(state);
  HWND dialog = CreateWindowExW(exStyle, classArg, t.title.c_str(), t.style & ~WS_VISIBLE, at.x, at.y, width,
                                height, owner, menu, instance, nullptr);
  if (dialog == nullptr) {
    // Read first, since the clean-up calls below may overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (PelkoIsMenu(menu)) PelkoDestroyMenuBar(menu);  // a window made and refused took it already
    // Cleared before the font is deleted, so that no waiting state still names it.
    PelkoSetPendingDialog(PelkoDialogState{});  // nothing waits for it any more
    if (state.ownsFont) DeleteObject(state.font);
    SetLastError(error);
    return nullptr;
  }
  PelkoAdoptPendingDialog(dialog);  // a class procedure that never called DefDlgProc
  if (!CreateItems(dialog, instance, t, font, base)) {
    // By now the dialog's state has been adopted, font included, so only the window is destroyed
    // here and the font is not deleted separately.
    const DWORD error = GetLastError();
    DestroyWindow(dialog);
    SetLastError(error);
    return nullptr;
  }
  // The template's first default push button is the dialog's default.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
      const int id = GetDlgCtrlID(c);
      PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { s.defaultId = id; });
      break;
    }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  const LRESULT setFocus = SendMessageW(dialog, WM_INITDIALOG, (WPARAM)first, param);
  // The WM_INITDIALOG handler may destroy the dialog, and its handle must then be neither used nor
  // returned.
  if (!IsWindow(dialog)) return nullptr;
  // TRUE: the manager gives the focus to the first control Tab reaches.
  if (setFocus && first) SendMessageW(dialog, WM_NEXTDLGCTL, (WPARAM)first, TRUE);
  // WM_INITDIALOG may already have ended the dialog; showing it then would make it flash up before
  // it goes.
  bool ended = false;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { ended = s.ended; });
  if ((t.style & WS_VISIBLE) && !ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
  }
  return dialog;
}

extern "C" HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                  DLGPROC proc, LPARAM param) {
  // The caller's own memory: its extent is not known here.
  return PelkoCreateDialogFromTemplate(instance, dialogTemplate, std::numeric_limits<size_t>::max() / 2, parent, proc,
                                       param);
}
