// The window a modal dialog or box belongs to when it comes while another
// modal window is up.
#include "user/dialogs.h"
#include "user/user.h"

// The platform's dialog manager gives a dialog whose parent is a child
// window that child's top-level window (GA_ROOT) as owner. Its box or dialog
// over a window that a modal loop holds off is that window's sibling, and a
// click on the modal window beneath raises it over the new one, whose loop
// then hears no key. The framework's safe owner avoids that for parentless
// windows by taking the main window's last active popup; here every modal
// window does: an owner held off by a running modal loop hands it to the
// modal window in front, which then lies beneath it and is held off by it.
// So does a window held off as one that the top of a loop's owner chain owns
// (the panel under a dialog over the main window).
HWND PelkoModalOwner(HWND requested) {
  HWND owner = requested != nullptr ? GetAncestor(requested, GA_ROOT) : nullptr;
  if (owner == nullptr || IsWindowEnabled(owner)) return owner;
  struct Search {
    HWND owner, top;
    HWND front;
  } search{owner, GetAncestor(owner, GA_ROOTOWNER), nullptr};
  // The innermost loop first: its window is the one in front.
  PelkoEnumModalDialogs(
      [](HWND dialog, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (!IsWindowVisible(dialog) || !IsWindowEnabled(dialog)) return TRUE;
        for (HWND o = GetWindow(dialog, GW_OWNER); o != nullptr; o = GetWindow(o, GW_OWNER))
          if (o == s->owner || o == s->top) {
            s->front = dialog;
            return FALSE;
          }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.front != nullptr ? search.front : owner;
}
