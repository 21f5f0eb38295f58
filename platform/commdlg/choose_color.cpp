/*
 * Runs the ChooseColorW call: it checks the caller's CHOOSECOLORW, copies it into a
 * PelkoChooseColorRecord and gets an answer from the policy, from the dialog window, or as a
 * Cancel. Only an OK answer is written back to the caller's structure. The return paths of
 * ChooseColorW each set the thread's dialog error. The policy is process-wide and is read and
 * replaced under one lock.
 */
#include "commdlg/choose_color.h"

#include <algorithm>
#include <mutex>

#include "commdlg/choose_color_dialog.h"
#include "commdlg/dialog_errors.h"
#include "display/display_backend.h"

namespace {

std::mutex& PolicyLock() {
  static std::mutex lock;
  return lock;
}

// Allocated on first use and never destroyed. Callers hold PolicyLock while they touch the
// reference.
PelkoChooseColorPolicy& Policy() {
  static auto* policy = new PelkoChooseColorPolicy;
  return *policy;
}

BOOL Fail(DWORD error) {
  pelko::commdlg::SetLastDialogError(error);
  return FALSE;
}

}  // namespace

// The index is the cell number in the dialog's grid. RGB(64, 0, 64) stands at both 38 and 46, so a
// search from the front finds 38.
const std::array<COLORREF, 48>& PelkoBasicColors() {
  static const std::array<COLORREF, 48> colors = {
      RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
      RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
      RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
      RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
      RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
      RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
      RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
      RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
      RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
      RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
      RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
      RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
  };
  return colors;
}

void PelkoSetChooseColorPolicy(PelkoChooseColorPolicy policy) {
  std::lock_guard<std::mutex> hold(PolicyLock());
  Policy() = std::move(policy);
}

extern "C" BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc) {
  if (cc == nullptr || cc->lStructSize != sizeof(CHOOSECOLORW)) return Fail(CDERR_STRUCTSIZE);
  if (cc->lpCustColors == nullptr) return Fail(CDERR_INITIALIZATION);
  PelkoChooseColorRecord record{};
  record.owner = cc->hwndOwner;
  // The mask drops the high byte, which leaves plain red, green and blue that can be compared with
  // the table.
  record.initial = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
  std::copy_n(cc->lpCustColors, 16, record.custom.begin());
  record.flags = cc->Flags;
  if ((cc->Flags & CC_ENABLEHOOK) && cc->lpfnHook) record.hooked = cc;
  // The policy is copied under the lock and called after its release, so a policy that itself
  // calls PelkoSetChooseColorPolicy does not deadlock on the non-recursive mutex.
  PelkoChooseColorPolicy policy;
  {
    std::lock_guard<std::mutex> hold(PolicyLock());
    policy = Policy();
  }
  // A policy plays the user where one is set; otherwise a person answers on a
  // display they see, and nobody (Cancel) without one.
  const PelkoChooseColorAnswer answer = policy                       ? policy(record)
                                        : PelkoDisplayIsInteractive() ? PelkoRunChooseColorDialog(record)
                                                                      : PelkoChooseColorAnswer{};
  if (!answer.ok) return Fail(0);
  cc->rgbResult = answer.color & 0xFFFFFF;
  if (answer.setCustom) std::copy(answer.custom.begin(), answer.custom.end(), cc->lpCustColors);
  pelko::commdlg::SetLastDialogError(0);
  return TRUE;
}
