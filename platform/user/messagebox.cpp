/*
 * Finds the answer to a message box and records it. MessageBoxW asks the dialog on an interactive
 * display, otherwise the policy if one is set, then the script, and last the box's default button.
 * The answered box is logged, printed to stderr and added to the history. Policy and history share
 * one mutex, which is free while the answer is being found.
 */
#include "user/messagebox.h"

#include <cstdio>
#include <mutex>

#include "base/errors.h"
#include "base/unicode.h"
#include "display/display_backend.h"
#include "user/dialogs.h"
#include "user/messagebox_dialog.h"
#include "user/messagebox_script.h"

namespace {

struct Boxes {
  std::mutex lock;
  PelkoMessageBoxPolicy policy;
  std::vector<PelkoMessageBoxRecord> history;
};

Boxes& State() {
  // Allocated once and not deleted, so a box shown while static objects are being destroyed still
  // finds its lock and history.
  static Boxes* boxes = new Boxes;
  return *boxes;
}

}  // namespace

int PelkoDefaultMessageBoxAnswer(UINT type) {
  // The type value is the index, so the rows must stay in the order of the MB_ constants, 0 to 6.
  static const std::vector<std::vector<int>> buttons = {
      {IDOK},           {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE},       {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO},    {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  const size_t kind = type & MB_TYPEMASK;
  if (kind >= buttons.size()) return 0;
  // MB_DEFBUTTON2 is 0x100 and gives index 1, which is IDNO for MB_YESNO; MB_DEFBUTTON3 gives
  // index 2, past that row, and falls back to IDYES.
  const size_t index = (type & MB_DEFMASK) >> 8;
  const auto& row = buttons[kind];
  return index < row.size() ? row[index] : row[0];
}

void PelkoSetMessageBoxPolicy(PelkoMessageBoxPolicy policy) {
  std::lock_guard<std::mutex> g(State().lock);
  State().policy = std::move(policy);
}

std::vector<PelkoMessageBoxRecord> PelkoMessageBoxHistory() {
  std::lock_guard<std::mutex> g(State().lock);
  return State().history;
}

void PelkoClearMessageBoxHistory() {
  std::lock_guard<std::mutex> g(State().lock);
  State().history.clear();
}

extern "C" int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The box belongs to the modal window in front of `owner`, when one holds it off.
  PelkoMessageBoxRecord box{PelkoModalOwner(owner), text ? text : u"", caption ? caption : u"Error", type, 0};
  PelkoMessageBoxPolicy policy;
  {
    std::lock_guard<std::mutex> g(State().lock);
    // Copied so that another thread setting a new policy cannot destroy this one while it runs.
    policy = State().policy;
  }
  // On a display a person sees, the person answers; otherwise the policy
  // does (or the script), unlocked: it may look at the history or show another box.
  int scripted = 0;
  if (PelkoDisplayIsInteractive())
    box.answer = PelkoRunMessageBoxDialog(box.owner, box.text.c_str(), box.caption.c_str(), type);
  else if (policy) box.answer = policy(box);
  else box.answer = PelkoNextScriptedMessageBoxAnswer(scripted) ? scripted : PelkoDefaultMessageBoxAnswer(type);
  PelkoLogMessageBox(box);
  std::fprintf(stderr, "[MessageBox] %s: %s -> %d\n", PelkoUtf16ToUtf8(box.caption).c_str(),
               PelkoUtf16ToUtf8(box.text).c_str(), box.answer);
  std::lock_guard<std::mutex> g(State().lock);
  // Added only once answered, so a box the policy shows meanwhile comes before this one.
  State().history.push_back(box);
  return box.answer;
}

extern "C" BOOL WINAPI MessageBeep(UINT) { return TRUE; }
