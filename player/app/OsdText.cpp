/*
 * Loads a message from the string table, formats it with the caller's arguments and cuts it to the
 * line limit; an id without a string gives an empty text.
 */
#include "OsdText.h"

#include <iterator>
#include <stdexcept>

CString FitOsdLine(const CString& text) {
  if (text.GetLength() <= kOsdLineLimit) return text;
  int keep = kOsdLineLimit;
  const WCHAR last = text[keep - 1];
  // With a high surrogate as unit 259, only 258 units are kept.
  if (last >= 0xD800 && last <= 0xDBFF) --keep;  // the pair's second half would go
  return text.Left(keep);
}

CString FormatOsdTextV(UINT id, va_list args) {
  if (id == kOsdClear) return CString();
  WCHAR format[kOsdLineLimit + 1] = {};
  if (LoadStringW(nullptr, id, format, (int)std::size(format)) <= 0) return CString();
  CString text;
  try {
    text.FormatV(format, args);
  } catch (const std::invalid_argument&) {
    text = format;  // a text with a lone "%" ("拡大200%") is shown as written
  }
  return FitOsdLine(text);
}

CString FormatOsdText(UINT id, ...) {
  va_list args;
  va_start(args, id);
  CString text = FormatOsdTextV(id, args);
  va_end(args);
  return text;
}
