// What the dialog manager keeps for each dialog window (layer-internal).
#pragma once

#include <functional>
#include <vector>

#include "base/wintypes.h"

// What a modal loop disabled: the dialog's owner, the top window of the
// owner's owner chain when that is another window, and the other top-level
// windows that top window owns.
struct PelkoHeldOffWindows {
  HWND owner = nullptr;
  HWND top = nullptr;
  std::vector<HWND> owned;
};

struct PelkoDialogState {
  DLGPROC proc = nullptr;     // until the window data holds it (DWLP_DLGPROC)
  bool procInWindow = false;
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE baseUnits{};
  HWND savedFocus = nullptr;
  int defaultId = 0;  // 0: the first BS_DEFPUSHBUTTON is the default
  bool modal = false;
  // Where the dialog's modal loop keeps the windows it disabled, which the
  // dialog's end enables again (null there once enabled, or when a window
  // was disabled already, by an outer loop); null for a modeless dialog.
  PelkoHeldOffWindows* heldOff = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

// Runs `use` on the dialog's state under the manager's lock; false when the
// window is no dialog. `use` must not call into windows.
bool PelkoWithDialogState(HWND dialog, const std::function<void(PelkoDialogState&)>& use);
// The next dialog this thread creates takes this state with its first message.
void PelkoSetPendingDialog(const PelkoDialogState& state);
// Binds the pending state to a dialog window, when one is waiting and the
// window has none yet.
void PelkoAdoptPendingDialog(HWND dialog);
// Forgets a dialog's state, deleting the font it made.
void PelkoForgetDialog(HWND dialog);
bool PelkoIsDialog(HWND window);
