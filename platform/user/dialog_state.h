// What the dialog manager keeps for each dialog window (layer-internal).
#pragma once

#include <functional>

#include "base/wintypes.h"

struct PelkoDialogState {
  DLGPROC proc = nullptr;     // until the window data holds it (DWLP_DLGPROC)
  bool procInWindow = false;
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE baseUnits{};
  HWND savedFocus = nullptr;
  int defaultId = 0;  // 0: the first BS_DEFPUSHBUTTON is the default
  bool modal = false;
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
