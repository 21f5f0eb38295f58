#include "ShiftJisText.h"

#include <new>

#include "base/codepage.h"

namespace {

bool IsLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A character that needs two units (a plane-2 character, or a kana with a
// combining mark) keeps one: the base of a combination, else U+FFFD.
WCHAR OneUnit(const WCHAR* units, int count) {
  if (count == 1) return units[0];
  if (units[0] >= 0xD800 && units[0] <= 0xDFFF) return 0xFFFD;
  return units[0];
}

}  // namespace

WCHAR* ShiftJisToUnicode(const BYTE* data, int length) {
  if (length < 0) length = 0;
  WCHAR* text = new (std::nothrow) WCHAR[(size_t)length + 1];
  if (text == nullptr) return nullptr;
  int written = 0;
  int pos = 0;
  while (pos < length) {
    const int width = IsLeadByte(data[pos]) ? 2 : 1;
    if (pos + width > length) break;  // truncated
    WCHAR units[4];
    const int count =
        MultiByteToWideChar(CP_SHIFT_JISX0213, MB_ERR_INVALID_CHARS, (LPCSTR)(data + pos), width, units, 4);
    if (count <= 0) break;  // invalid
    text[written++] = OneUnit(units, count);
    pos += width;
  }
  text[written] = 0;
  return text;
}
