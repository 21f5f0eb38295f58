/*
 * Cuts one attribute value out of markup text in two scans, first over the separators, then up to
 * the end of the value.
 */
#include "TagValue.h"

namespace {

bool IsQuote(WCHAR c) { return c == u'"' || c == u'\''; }

bool IsSeparator(WCHAR c) {
  return c == u' ' || c == u',' || c == u';' || c == u':' || c == u'=' || IsQuote(c);
}

bool EndsUnquotedValue(WCHAR c) {
  return c == u'>' || c == u' ' || c == u',' || c == u';' || c == u':' || IsQuote(c);
}

}  // namespace

int ScanTagValue(WCHAR* value, int capacity, const WCHAR* from) {
  int i = 0;
  bool quoted = false;
  while (IsSeparator(from[i])) {
    if (IsQuote(from[i])) quoted = true;
    ++i;
  }
  const int start = i;
  while (from[i] != 0 && (quoted ? !(IsQuote(from[i]) || from[i] == u'>') : !EndsUnquotedValue(from[i]))) ++i;

  const int length = i - start;
  if (capacity <= 0) return i;
  // The NUL needs room too: ="MS Gothic" has 9 characters, so capacity 10 is the least that works;
  // the index returned is 11.
  if (length >= capacity) {
    value[0] = 0;
    return i;
  }
  for (int k = 0; k < length; ++k) value[k] = from[start + k];
  value[length] = 0;
  return i;
}
