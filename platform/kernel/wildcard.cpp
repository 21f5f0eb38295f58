/*
 * Lower-cases both pattern and name, then runs a matcher that remembers only the last star it
 * passed.
 */
#include "kernel/wildcard.h"

#include "base/codepage.h"

namespace {

std::u16string Lower(std::u16string text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

bool Match(const char16_t* p, const char16_t* n) {
  // Iterative match with backtracking to the last "*".
  const char16_t* star = nullptr;
  const char16_t* resume = nullptr;
  while (*n) {
    if (*p == u'?' || (*p != u'*' && *p == *n)) {
      ++p;
      ++n;
    } else if (*p == u'*') {
      star = p++;
      resume = n;
    } else if (star) {
      // With "*ab" against "aab", b fails on the second a, so the star takes in one more character
      // and matching restarts from index 1.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == u'*') ++p;
  return *p == 0;
}

}  // namespace

bool PelkoMatchFilePattern(const std::u16string& pattern, const std::u16string& name) {
  std::u16string p = Lower(pattern);
  if (p == u"*.*") p = u"*";
  return Match(p.c_str(), Lower(name).c_str());
}
