// The windows each running modal loop holds off, counted per window, so that
// the end of one loop gives back nothing another loop or the program holds.
#include "user/modal_holds.h"

#include <algorithm>
#include <vector>

#include "user/focus.h"
#include "user/input.h"
#include "user/user_state.h"

namespace {

struct ModalHold {
  HWND dialog = nullptr;
  HWND top = nullptr;  // the top of the owner's chain; null holds nothing further
  std::vector<HWND> held;
};

// The running modal loops of every thread, under the user lock.
std::vector<ModalHold>& HoldsLocked() {
  static std::vector<ModalHold> holds;
  return holds;
}

HWND RootOwnerLocked(HWND window) {
  for (PelkoWindow* w = PelkoFindWindowLocked(window); w != nullptr; w = PelkoFindWindowLocked(w->owner)) {
    while (w != nullptr && w->parent != nullptr) w = PelkoFindWindowLocked(w->parent);
    if (w == nullptr) return nullptr;
    if (w->owner == nullptr) return w->hwnd;
  }
  return nullptr;
}

// Whether the hold's top owns the top-level `window` at any depth, by a chain
// that does not pass through the hold's dialog (whose own windows take input).
bool OwnedByTopLocked(const ModalHold& hold, const PelkoWindow& window) {
  if (hold.top == nullptr || window.hwnd == hold.dialog) return false;
  for (const PelkoWindow* o = PelkoFindWindowLocked(window.owner); o != nullptr; o = PelkoFindWindowLocked(o->owner)) {
    if (o->hwnd == hold.dialog) return false;
    if (o->hwnd == hold.top) return true;
  }
  return false;
}

// Counts one more hold on the window; true when that disabled it.
bool HoldLocked(ModalHold& hold, PelkoWindow& window) {
  hold.held.push_back(window.hwnd);
  if (window.modalHolds++ > 0) return false;
  window.enabledBeneathHolds = !(window.style & WS_DISABLED);
  window.style |= WS_DISABLED;
  return window.enabledBeneathHolds;
}

}  // namespace

void PelkoHoldOffForModal(HWND dialog, HWND owner) {
  std::vector<HWND> disabled;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    ModalHold hold{dialog, owner != nullptr ? RootOwnerLocked(owner) : nullptr, {}};
    // The platform's dialog manager disables the owner alone; the framework's
    // modal loops disable the top of the owner's chain as well, and its frame
    // window in its modal state the other windows it owns (a panel, a tool
    // window, the tray's window), shown or not, as a hidden one may be shown
    // under the dialog. So do all modal loops here, for the windows made
    // while they run too.
    std::vector<PelkoWindow*> chain;
    if (PelkoWindow* o = PelkoFindWindowLocked(owner)) chain.push_back(o);
    if (PelkoWindow* t = PelkoFindWindowLocked(hold.top); t != nullptr && hold.top != owner) chain.push_back(t);
    for (auto& [h, w] : PelkoWindowsLocked())
      if (w->parent == nullptr && h != owner && h != hold.top && OwnedByTopLocked(hold, *w)) chain.push_back(w.get());
    for (PelkoWindow* w : chain)
      if (HoldLocked(hold, *w)) disabled.push_back(w->hwnd);
    HoldsLocked().push_back(std::move(hold));
  }
  for (HWND h : disabled) {
    PelkoInputWindowDisabled(h);
    PelkoCallWindow(h, WM_ENABLE, FALSE, 0);
  }
}

void PelkoGiveBackForModal(HWND dialog) {
  std::vector<HWND> enabled;
  {
    std::lock_guard<std::mutex> g(PelkoUserLock());
    std::vector<ModalHold>& holds = HoldsLocked();
    auto it = std::find_if(holds.begin(), holds.end(), [&](const ModalHold& h) { return h.dialog == dialog; });
    if (it == holds.end()) return;
    const ModalHold hold = std::move(*it);
    holds.erase(it);
    for (HWND h : hold.held) {
      PelkoWindow* w = PelkoFindWindowLocked(h);
      if (w == nullptr || --w->modalHolds > 0 || !w->enabledBeneathHolds) continue;
      w->style &= ~WS_DISABLED;
      enabled.push_back(h);
    }
  }
  for (HWND h : enabled) PelkoCallWindow(h, WM_ENABLE, TRUE, 0);
}

void PelkoHoldOffNewWindowLocked(PelkoWindow& window) {
  for (ModalHold& hold : HoldsLocked())
    if (OwnedByTopLocked(hold, window)) HoldLocked(hold, window);
}

bool PelkoKeepBeneathModalHoldsLocked(PelkoWindow& window, bool enabled) {
  if (window.modalHolds == 0) return false;
  window.enabledBeneathHolds = enabled;
  window.style |= WS_DISABLED;
  return true;
}
