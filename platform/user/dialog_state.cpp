/*
 * Holds one state record per dialog window in a table that all threads share under one mutex, plus
 * a pending record per thread. A pending record is set before the window exists, moves into the
 * table when a message reaches a window without a record, and is erased when that window goes.
 */
#include "user/dialog_state.h"

#include <map>
#include <mutex>
#include <optional>

#include "gdi/gdiobj.h"

namespace {

struct DialogTable {
  std::mutex lock;
  std::map<HWND, PelkoDialogState> dialogs;
};

DialogTable& Table() {
  // Never freed, so it can still be used while other statics are destroyed at exit.
  static DialogTable* table = new DialogTable;
  return *table;
}

thread_local std::optional<PelkoDialogState> t_pending;

}  // namespace

bool PelkoWithDialogState(HWND dialog, const std::function<void(PelkoDialogState&)>& use) {
  // The mutex is not recursive: `use` must not call back into these functions.
  std::lock_guard<std::mutex> g(Table().lock);
  auto found = Table().dialogs.find(dialog);
  if (found == Table().dialogs.end()) return false;
  use(found->second);
  return true;
}

void PelkoSetPendingDialog(const PelkoDialogState& state) { t_pending = state; }

void PelkoAdoptPendingDialog(HWND dialog) {
  if (!t_pending) return;
  std::lock_guard<std::mutex> g(Table().lock);
  if (Table().dialogs.count(dialog)) return;
  Table().dialogs[dialog] = *t_pending;
  t_pending.reset();
}

void PelkoForgetDialog(HWND dialog) {
  HFONT font = nullptr;
  {
    std::lock_guard<std::mutex> g(Table().lock);
    auto found = Table().dialogs.find(dialog);
    if (found == Table().dialogs.end()) return;
    if (found->second.ownsFont) font = found->second.font;
    Table().dialogs.erase(found);
  }
  // Deleted after the lock is released.
  if (font) DeleteObject(font);
}

bool PelkoIsDialog(HWND window) {
  std::lock_guard<std::mutex> g(Table().lock);
  return Table().dialogs.count(window) != 0;
}
