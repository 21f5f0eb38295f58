/*
 * Converts GUIDs between the 16-byte record and the braced text form. Parsing moves one cursor
 * through the text with small helpers and stops at the first mismatch; the caller's record is
 * written after the whole text has matched.
 */
#include "base/guid.h"

namespace {

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The terminator is not a hex digit, so a short text fails here before anything behind it is read.
bool ReadHex(const WCHAR*& p, int digits, uint64_t* value) {
  uint64_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int h = HexValue(p[i]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint64_t>(h);
  }
  p += digits;
  *value = v;
  return true;
}

bool Expect(const WCHAR*& p, WCHAR c) {
  if (*p != c) return false;
  ++p;
  return true;
}

}  // namespace

bool PelkoParseGuid(const WCHAR* text, GUID* out) {
  if (text == nullptr || out == nullptr) return false;
  const WCHAR* p = text;
  uint64_t v = 0;
  GUID g{};
  if (!Expect(p, u'{') || !ReadHex(p, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!Expect(p, u'-') || !ReadHex(p, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!Expect(p, u'-') || !ReadHex(p, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  if (!Expect(p, u'-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The fourth group holds the first two bytes of Data4 and the last group the other six.
    if (i == 2 && !Expect(p, u'-')) return false;
    if (!ReadHex(p, 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  if (!Expect(p, u'}') || *p != 0) return false;
  *out = g;
  return true;
}

int PelkoFormatGuid(const GUID& g, WCHAR* out, int capacity) {
  static const char kHex[] = "0123456789ABCDEF";
  // 39 is the 38 characters plus the terminator, and the returned count includes it.
  if (out == nullptr || capacity < 39) return 0;
  WCHAR* p = out;
  auto put = [&p](uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) *p++ = static_cast<WCHAR>(kHex[(value >> (4 * i)) & 0xF]);
  };
  *p++ = u'{';
  put(g.Data1, 8);
  *p++ = u'-';
  put(g.Data2, 4);
  *p++ = u'-';
  put(g.Data3, 4);
  *p++ = u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) *p++ = u'-';
    put(g.Data4[i], 2);
  }
  *p++ = u'}';
  *p = 0;
  return 39;
}
