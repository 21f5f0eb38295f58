#include "user/messagebox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/errors.h"
#include "base/unicode.h"

namespace {

struct Boxes {
  std::mutex lock;
  PelkoMessageBoxPolicy policy;
  std::vector<PelkoMessageBoxRecord> history;
};

Boxes& State() {
  static Boxes* boxes = new Boxes;
  return *boxes;
}

// The answer PELKO_MESSAGEBOX_ANSWERS gives the next box: a comma-separated
// list of button names ("yes,no,ok"), one per box in order; 0 when the list
// is absent, used up or names no button.
int NextAnswerFromEnvironment() {
  static const struct {
    const char* name;
    int answer;
  } kButtons[] = {{"ok", IDOK},       {"cancel", IDCANCEL},     {"abort", IDABORT},
                  {"retry", IDRETRY}, {"ignore", IDIGNORE},     {"yes", IDYES},
                  {"no", IDNO},       {"tryagain", IDTRYAGAIN}, {"continue", IDCONTINUE}};
  static std::mutex lock;
  static size_t used = 0;
  const char* list = std::getenv("PELKO_MESSAGEBOX_ANSWERS");
  if (list == nullptr) return 0;
  std::lock_guard<std::mutex> g(lock);
  const std::string answers(list);
  size_t start = 0;
  for (size_t i = 0; i < used; ++i) {
    start = answers.find(',', start);
    if (start == std::string::npos) return 0;
    ++start;
  }
  ++used;
  const std::string word = answers.substr(start, answers.find(',', start) - start);
  for (const auto& button : kButtons)
    if (strcasecmp(word.c_str(), button.name) == 0) return button.answer;
  return 0;
}

}  // namespace

int PelkoDefaultMessageBoxAnswer(UINT type) {
  static const std::vector<std::vector<int>> buttons = {
      {IDOK},           {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE},       {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO},    {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
  };
  const size_t kind = type & MB_TYPEMASK;
  if (kind >= buttons.size()) return 0;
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
  PelkoMessageBoxRecord box{owner, text ? text : u"", caption ? caption : u"Error", type, 0};
  PelkoMessageBoxPolicy policy;
  {
    std::lock_guard<std::mutex> g(State().lock);
    policy = State().policy;
  }
  // The policy runs unlocked: it may look at the history or show another box.
  if (policy) box.answer = policy(box);
  else if (int given = NextAnswerFromEnvironment(); given != 0) box.answer = given;
  else box.answer = PelkoDefaultMessageBoxAnswer(type);
  std::fprintf(stderr, "[MessageBox] %s: %s -> %d\n", PelkoUtf16ToUtf8(box.caption).c_str(),
               PelkoUtf16ToUtf8(box.text).c_str(), box.answer);
  std::lock_guard<std::mutex> g(State().lock);
  State().history.push_back(box);
  return box.answer;
}

extern "C" BOOL WINAPI MessageBeep(UINT) { return TRUE; }
