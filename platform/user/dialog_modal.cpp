// Modal dialogs: the owner, the top of its owner chain and the windows that
// top owns, disabled while the dialog runs its own message loop, EndDialog's
// result, and the owner a parentless dialog gets.
#include <limits>
#include <vector>

#include "resources/menus.h"
#include "user/dialog_state.h"
#include "user/dialogs.h"
#include "user/input.h"
#include "user/modal_holds.h"
#include "user/user.h"
#include "user/user_state.h"

namespace {

// The dialogs whose modal loops run on this thread, the outermost first.
thread_local std::vector<HWND> t_modalDialogs;

bool Ended(HWND dialog, INT_PTR* result) {
  bool ended = true;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
    ended = s.ended;
    if (result) *result = s.result;
  });
  return ended;
}

}  // namespace

INT_PTR PelkoRunModalDialog(HWND dialog, HWND owner, PelkoModalFilter filter, void* context) {
  if (!IsWindow(dialog)) return -1;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) { s.modal = true; });
  INT_PTR result = 0;
  if (!Ended(dialog, &result)) {
    t_modalDialogs.push_back(dialog);
    // The platform ends a menu when a modal window starts (its owner loses
    // the activation): nothing of it stays over the dialog, dead.
    EndMenu();
    PelkoHoldOffForModal(dialog, owner);
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    MSG msg;
    while (!Ended(dialog, &result)) {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage((int)msg.wParam);  // the program's loop ends too
        break;
      }
      if (filter && filter(&msg, context)) continue;
      if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    t_modalDialogs.pop_back();
    Ended(dialog, &result);
  }
  // EndDialog gave back already, unless the dialog ended otherwise
  // (destroyed, or the program quit).
  PelkoGiveBackForModal(dialog);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

INT_PTR PelkoDialogBoxFromTemplate(HINSTANCE instance, const void* data, size_t size, HWND parent, DLGPROC proc,
                                   LPARAM param) {
  HWND owner = PelkoModalOwner(parent);
  HWND dialog = PelkoCreateDialogFromTemplate(instance, data, size, owner, proc, param);
  if (dialog == nullptr) return -1;
  return PelkoRunModalDialog(dialog, owner, nullptr, nullptr);
}

extern "C" INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                                  DLGPROC proc, LPARAM param) {
  return PelkoDialogBoxFromTemplate(instance, dialogTemplate, std::numeric_limits<size_t>::max() / 2, parent, proc,
                                    param);
}

extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  bool modal = false;
  if (!PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
        s.ended = true;
        s.result = result;
        modal = s.modal;
      }))
    return FALSE;
  // Before the dialog hides, so that its owner takes the activation.
  if (modal) PelkoGiveBackForModal(dialog);
  ShowWindow(dialog, SW_HIDE);
  PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

BOOL PelkoEnumModalDialogs(BOOL(CALLBACK* proc)(HWND, LPARAM), LPARAM param) {
  // A copy: the callback may end a dialog, whose loop then leaves the list.
  const std::vector<HWND> running = t_modalDialogs;
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if (IsWindow(*it) && !proc(*it, param)) return FALSE;
  return TRUE;
}

extern "C" HWND WINAPI GetLastActivePopup(HWND window) {
  if (!IsWindow(window)) return nullptr;
  std::lock_guard<std::mutex> g(PelkoUserLock());
  // Of the visible enabled windows `window` owns (at any depth) that can be
  // active, the one activated last, when it was after `window` itself: a
  // tooltip, a menu or a panel never activated is not where the person works.
  HWND last = window;
  const PelkoWindow* owner = PelkoFindWindowLocked(window);
  uint64_t lastAt = owner != nullptr ? owner->activatedAt : 0;
  for (HWND h : PelkoTopLevelOrderLocked()) {
    PelkoWindow* w = PelkoFindWindowLocked(h);
    if (w == nullptr || h == window || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) ||
        (w->exStyle & WS_EX_NOACTIVATE) || w->activatedAt <= lastAt)
      continue;
    for (PelkoWindow* o = w; o && o->owner; o = PelkoFindWindowLocked(o->owner))
      if (o->owner == window) {
        last = h;
        lastAt = w->activatedAt;
        break;
      }
  }
  return last;
}
