// Character tests shared by the markup reader.
#pragma once

#include "base/wintypes.h"

// True when text starts with the ASCII word, ignoring the case of letters.
inline bool StartsWithNoCase(const WCHAR* text, const char* word) {
  for (; *word; ++text, ++word) {
    WCHAR c = *text;
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
    char w = *word;
    if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
    if (c != static_cast<WCHAR>(static_cast<unsigned char>(w))) return false;
  }
  return true;
}

// Index of the first '>' at or after from, or of the terminating NUL.
inline int FindTagEnd(const WCHAR* text, int from) {
  while (text[from] != 0 && text[from] != u'>') ++from;
  return from;
}

// Value of a hexadecimal digit, -1 for any other character.
inline int HexDigitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
