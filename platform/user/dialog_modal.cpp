// Modal dialogs: the owner, the top of its owner chain and the windows that
// top owns, disabled while the dialog runs its own message loop, EndDialog's
// result, and the owner a parentless dialog gets.
#include <limits>
#include <utility>
#include <vector>

#include "user/dialog_state.h"
#include "user/dialogs.h"
#include "user/input.h"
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

// Enables what the dialog's loop disabled, once: EndDialog does it before the
// dialog hides, so that the owner takes the activation; the loop does it when
// the dialog ended otherwise (destroyed, or the program quit).
void EnableHeldOff(PelkoHeldOffWindows& heldOff) {
  for (HWND owned : std::exchange(heldOff.owned, {}))
    if (IsWindow(owned)) EnableWindow(owned, TRUE);
  if (HWND top = std::exchange(heldOff.top, nullptr)) EnableWindow(top, TRUE);
  if (HWND owner = std::exchange(heldOff.owner, nullptr)) EnableWindow(owner, TRUE);
}

void EnableDisabledOwner(HWND dialog) {
  PelkoHeldOffWindows heldOff;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
    if (s.heldOff != nullptr) heldOff = std::exchange(*s.heldOff, PelkoHeldOffWindows{});
  });
  EnableHeldOff(heldOff);
}

// A window disabled already (by the loop of a dialog further out, or by the
// program) stays so when this one ends: only what this loop disabled comes
// back with it.
HWND DisableIfEnabled(HWND window) {
  if (window == nullptr || !IsWindowEnabled(window)) return nullptr;
  EnableWindow(window, FALSE);
  return window;
}

// The top-level windows `top` owns at any depth, the dialog and the windows
// it owns aside, that are enabled: shown or not, as a panel that is hidden
// when the dialog comes may be shown under it.
std::vector<HWND> EnabledOwnedWindows(HWND top, HWND dialog) {
  struct Search {
    HWND top, dialog;
    std::vector<HWND> found;
  } search{top, dialog, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (window == s->top || !IsWindowEnabled(window)) return TRUE;
        for (HWND o = window; o != nullptr; o = GetWindow(o, GW_OWNER)) {
          if (o == s->dialog) return TRUE;
          if (GetWindow(o, GW_OWNER) == s->top) {
            s->found.push_back(window);
            return TRUE;
          }
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

INT_PTR PelkoRunModalDialog(HWND dialog, HWND owner, PelkoModalFilter filter, void* context) {
  if (!IsWindow(dialog)) return -1;
  PelkoHeldOffWindows heldOff;
  PelkoWithDialogState(dialog, [&](PelkoDialogState& s) {
    s.modal = true;
    s.heldOff = &heldOff;
  });
  INT_PTR result = 0;
  if (!Ended(dialog, &result)) {
    t_modalDialogs.push_back(dialog);
    // The platform's dialog manager disables the owner alone; the framework's
    // modal loops disable the top of the owner's chain (GetParent up to a
    // window without one) as well, so that a dialog over an owned panel holds
    // off the main window the panel belongs to. So do all modal loops here.
    const HWND top = owner != nullptr ? GetAncestor(owner, GA_ROOTOWNER) : nullptr;
    heldOff.owner = DisableIfEnabled(owner);
    if (top != owner) heldOff.top = DisableIfEnabled(top);
    // The platform leaves the other windows the top owns as they were; the
    // framework's frame window disables them when it is disabled itself (its
    // modal state), so that a panel, a tool window or the tray's window of
    // the main window takes no click, key or wheel under the dialog. So do
    // all modal loops here, and give back only those they disabled.
    if (top != nullptr)
      for (HWND window : EnabledOwnedWindows(top, dialog))
        if (HWND disabled = DisableIfEnabled(window)) heldOff.owned.push_back(disabled);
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
  EnableDisabledOwner(dialog);
  // A dialog destroyed inside its loop took its state along: none reaches the
  // loop's record any more.
  EnableHeldOff(heldOff);
  PelkoWithDialogState(dialog, [](PelkoDialogState& s) { s.heldOff = nullptr; });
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
  if (modal) EnableDisabledOwner(dialog);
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
