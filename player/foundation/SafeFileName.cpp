/*
 * Copies a name character by character, replacing what could act as a path, then trims its ends.
 */
#include "SafeFileName.h"

namespace {

bool IsControl(WCHAR c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

CString MakeFileNameSafe(const WCHAR* name) {
  CString safe;
  for (const WCHAR* p = name != nullptr ? name : u""; *p != 0;) {
    if (p[0] == u'.' && p[1] == u'.') {
      while (*p == u'.') ++p;
      safe.AppendChar(u'_');
      continue;
    }
    const WCHAR c = *p++;
    safe.AppendChar(c == u'\\' || c == u'/' || c == u':' || IsControl(c) ? u'_' : c);
  }
  // Single dots pass the loop, so the ends are trimmed last: "..\a." is "__a." here and becomes
  // "__a".
  safe.TrimLeft(u'.');
  safe.TrimRight(u". ");
  if (safe.IsEmpty()) safe = u"_";
  return safe;
}
