/*
 * Feeds scripted answers to message boxes and logs the boxes shown. One process-wide position,
 * advanced under a lock, says which list entry the next box takes, so boxes on different threads
 * never share an entry. The list is read from the environment and scanned anew at each call.
 * Logging is independent of it and has its own lock.
 */
#include "user/messagebox_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/unicode.h"
#include "kernel/clock.h"

namespace {

int AnswerOfWord(const std::string& word) {
  static const struct {
    const char* word;
    int answer;
  } kWords[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},       {"retry", IDRETRY},
                {"ignore", IDIGNORE}, {"yes", IDYES},     {"no", IDNO},             {"tryagain", IDTRYAGAIN},
                {"continue", IDCONTINUE}};
  for (const auto& w : kWords)
    if (word == w.word) return w.answer;
  // A number passes through as it stands; a word that is neither known nor numeric gives 0, which
  // the caller takes as no answer.
  return std::atoi(word.c_str());
}

struct Script {
  std::mutex lock;
  size_t next = 0;
};

Script& State() {
  // Never deleted, so the lock still exists for a box shown while statics are being destroyed.
  static Script* script = new Script;
  return *script;
}

std::string Escaped(const std::u16string& text) {
  std::string out;
  for (char c : PelkoUtf16ToUtf8(text)) {
    // A raw line end or tab would break the record's one line or its tab-separated fields;
    // dropping '\r' makes "\r\n" a single "\n".
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c != '\r') out += c;
  }
  return out;
}

}  // namespace

bool PelkoNextScriptedMessageBoxAnswer(int& answer) {
  const char* list = std::getenv("PELKO_MESSAGEBOX_ANSWERS");
  if (list == nullptr || list[0] == 0) return false;
  std::lock_guard<std::mutex> g(State().lock);
  std::string rest(list);
  size_t index = 0, begin = 0;
  while (true) {
    const size_t end = rest.find(',', begin);
    if (index == State().next) {
      // With "yes,no", the first call takes characters 0 to 2, and the second starts at 4 and runs
      // to the end.
      const int value = AnswerOfWord(rest.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
      // Counted before the check, so an unusable entry is used up too and the next box moves on to
      // the following one.
      ++State().next;
      if (value <= 0) return false;
      answer = value;
      return true;
    }
    if (end == std::string::npos) return false;
    begin = end + 1;
    ++index;
  }
}

void PelkoLogMessageBox(const PelkoMessageBoxRecord& box) {
  const char* path = std::getenv("PELKO_MESSAGEBOX_LOG");
  if (path == nullptr || path[0] == 0) return;
  const std::string line = std::to_string(PelkoWallClockNs() / 1000000) + "\t" + std::to_string(box.answer) + "\t" +
                           Escaped(box.caption) + "\t" + Escaped(box.text) + "\n";
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (FILE* log = std::fopen(path, "a")) {
    // Closing after each record flushes it, so a test can read it while the program still runs.
    std::fwrite(line.data(), 1, line.size(), log);
    std::fclose(log);
  }
}
