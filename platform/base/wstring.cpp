/*
 * Supplies the Windows wide-string functions for 16-bit WCHAR: search, copy, compare, case
 * mapping, number parsing and formatting, the bounded _s copies and the lstr family. Most work on
 * zero-terminated text without checking for null; the _s and lstr functions add those checks in
 * front of the same primitives. Parsing goes through one unsigned scanner whose callers apply sign
 * and range, and integer formatting through one digit writer. Case mapping uses fixed ranges, so
 * the results don't depend on the process locale.
 */
#include "base/wstring.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

// Maps ASCII, Latin-1 and the fullwidth letters; other characters come back unchanged. 0xF7 is the
// division sign in the middle of the Latin-1 letters, and 0xFF has its capital outside that block,
// at 0x178.
WCHAR towupper(WCHAR c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 0x20) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<WCHAR>(c - 0x20);
  return c;
}

WCHAR towlower(WCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<WCHAR>(c + 0x20);
  if (c == 0x178) return 0xFF;
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<WCHAR>(c + 0x20);
  return c;
}

size_t wcslen(const WCHAR* s) { return std::char_traits<WCHAR>::length(s); }

// Tests n before reading s[n], so an unterminated buffer of `max` characters is never read past
// its end.
size_t wcsnlen(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
  std::char_traits<WCHAR>::copy(dst, src, wcslen(src) + 1);
  return dst;
}

// Fills the rest of `count` with zeros, but leaves the result unterminated when src has `count`
// characters or more.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
  const size_t n = wcsnlen(src, count);
  std::char_traits<WCHAR>::copy(dst, src, n);
  for (size_t i = n; i < count; ++i) dst[i] = 0;
  return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

// Always terminates, so dst needs room for `count` + 1 characters after its present text.
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count) {
  WCHAR* end = dst + wcslen(dst);
  const size_t n = wcsnlen(src, count);
  std::char_traits<WCHAR>::copy(end, src, n);
  end[n] = 0;
  return dst;
}

// Orders by code unit value; 16-bit units widened to int cannot overflow in the subtraction.
int wcscmp(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i] || a[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
  return 0;
}

// Windows folds to lower case before comparing, which orders '_' before letters.
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int ca = towlower(a[i]);
    const int cb = towlower(b[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

// SIZE_MAX removes the bound; the comparison ends at the first difference or at the common
// terminator.
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return _wcsnicmp(a, b, SIZE_MAX); }

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // The match is tested before the terminator, so searching for 0 returns the end of the string.
    // Callers that test characters against a set must therefore rule out 0 themselves, as wcsspn
    // does.
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* find) {
  const size_t n = wcslen(find);
  if (n == 0) return s;
  for (; *s != 0; ++s) {
    // wcsncmp stops at the first difference, the end of `s` included, so a partial match near the
    // end doesn't read beyond it.
    if (*s == *find && wcsncmp(s, find, n) == 0) return s;
  }
  return nullptr;
}

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set) {
  for (; *s != 0; ++s) {
    if (wcschr(set, *s) != nullptr) return s;
  }
  return nullptr;
}

size_t wcsspn(const WCHAR* s, const WCHAR* set) {
  size_t n = 0;
  while (s[n] != 0 && wcschr(set, s[n]) != nullptr) ++n;
  return n;
}

size_t wcscspn(const WCHAR* s, const WCHAR* set) {
  size_t n = 0;
  while (s[n] != 0 && wcschr(set, s[n]) == nullptr) ++n;
  return n;
}

// Cuts tokens out of the string in place, keeping its position only in *context; pass the string
// first and null afterwards. Runs of delimiters count as one: ",a,,b" with "," gives "a", "b",
// then null.
WCHAR* wcstok_s(WCHAR* s, const WCHAR* delim, WCHAR** context) {
  if (context == nullptr || delim == nullptr || (s == nullptr && *context == nullptr)) {
    errno = EINVAL;
    return nullptr;
  }
  WCHAR* p = s != nullptr ? s : *context;
  p += wcsspn(p, delim);
  if (*p == 0) {
    *context = p;
    return nullptr;
  }
  WCHAR* token = p;
  p += wcscspn(p, delim);
  // At the end of the string p stays on the terminator, so the next call finds nothing and returns
  // null again instead of reading on.
  if (*p != 0) *p++ = 0;
  *context = p;
  return token;
}

// The copy comes from malloc and belongs to the caller, who releases it with free. A null input or
// a failed allocation gives null.
WCHAR* _wcsdup(const WCHAR* s) {
  if (s == nullptr) return nullptr;
  const size_t bytes = (wcslen(s) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
  if (copy != nullptr) std::memcpy(copy, s, bytes);
  return copy;
}

WCHAR* _wcslwr(WCHAR* s) {
  for (WCHAR* p = s; *p != 0; ++p) *p = towlower(*p);
  return s;
}

WCHAR* _wcsupr(WCHAR* s) {
  for (WCHAR* p = s; *p != 0; ++p) *p = towupper(*p);
  return s;
}

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int DigitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // Larger than the highest base, 36, so a character that is no digit ends the digit loop in
  // whatever base is used.
  return 99;
}

// The digits of an integer in the C library's grammar, as an unsigned magnitude
// that saturates at `limit`. Sets *negative, *overflow; *end past the number or at s.
uint64_t ScanInteger(const WCHAR* s, WCHAR** end, int base, uint64_t limit, bool* negative, bool* overflow) {
  const WCHAR* p = s;
  *negative = false;
  *overflow = false;
  while (IsSpace(*p)) ++p;
  if (*p == u'-' || *p == u'+') *negative = *p++ == u'-';
  // The prefix is skipped only when a hex digit follows. "0xg" is thus read as the number 0, with
  // *end at the 'x'.
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == u'0' ? 8 : 10;
  }
  if (base < 2 || base > 36) {
    if (end != nullptr) *end = const_cast<WCHAR*>(s);
    errno = EINVAL;
    return 0;
  }
  const WCHAR* digits = p;
  uint64_t value = 0;
  for (int d; (d = DigitValue(*p)) < base; ++p) {
    // Checks before multiplying, so the product cannot wrap. With limit 2147483648 and base 10,
    // 214748364 followed by 8 still fits, while a following 9 overflows. The loop then goes on
    // through the remaining digits so that *end lands after the whole number.
    if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      *overflow = true;
      value = limit;
    } else if (!*overflow) {
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
  }
  // With no digits, *end goes back to the very start, before skipped spaces and the sign.
  if (end != nullptr) *end = const_cast<WCHAR*>(p == digits ? s : p);
  return value;
}

int64_t ScanSigned(const WCHAR* s, WCHAR** end, int base, int64_t min, int64_t max) {
  bool negative = false;
  bool overflow = false;
  // One more than max is the magnitude of min, so "-2147483648" passes for 32 bits; the positive
  // 2147483648 is caught by the second test below and clamped to max.
  const uint64_t limit = static_cast<uint64_t>(max) + 1;
  uint64_t v = ScanInteger(s, end, base, limit, &negative, &overflow);
  if (overflow || (!negative && v > static_cast<uint64_t>(max))) {
    errno = ERANGE;
    return negative ? min : max;
  }
  // Negating in unsigned arithmetic keeps the magnitude of the smallest int64_t from overflowing.
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

template <typename Ch>
Ch* FormatUnsigned(uint64_t value, bool negative, Ch* buffer, int radix) {
  // The buffer's size is unknown here: the caller must provide for the digits, a sign and the
  // terminator, up to 65 characters for a 64-bit value in base 2. A radix outside 2 to 36 leaves
  // an empty string.
  if (buffer == nullptr) return nullptr;
  if (radix < 2 || radix > 36) {
    buffer[0] = 0;
    return buffer;
  }
  char digits[66];
  int n = 0;
  // Digits come out lowest first and are copied back in reverse. The do-while runs once even for
  // 0, which gives "0".
  do {
    const int d = static_cast<int>(value % static_cast<uint64_t>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    value /= static_cast<uint64_t>(radix);
  } while (value != 0);
  Ch* p = buffer;
  if (negative) *p++ = '-';
  while (n > 0) *p++ = static_cast<Ch>(digits[--n]);
  *p = 0;
  return buffer;
}

// Negative values carry a sign in base 10 only; other bases show the two's complement.
template <typename Ch>
Ch* FormatSigned(int64_t value, uint64_t mask, Ch* buffer, int radix) {
  // Subtracting from 0 as unsigned also gives the right magnitude for the smallest int64_t, which
  // has no positive counterpart.
  if (radix == 10 && value < 0) return FormatUnsigned(0 - static_cast<uint64_t>(value), true, buffer, radix);
  // The mask cuts off the sign extension of narrower types: -1 from _itow in base 16 prints as
  // "ffffffff", not as sixteen f's.
  return FormatUnsigned(static_cast<uint64_t>(value) & mask, false, buffer, radix);
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

LONG wcstol(const WCHAR* s, WCHAR** end, int base) {
  return static_cast<LONG>(ScanSigned(s, end, base, INT32_MIN, INT32_MAX));
}

ULONG wcstoul(const WCHAR* s, WCHAR** end, int base) {
  bool negative = false;
  bool overflow = false;
  uint64_t v = ScanInteger(s, end, base, UINT32_MAX, &negative, &overflow);
  if (overflow) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  // A minus sign wraps the value instead of failing, so "-1" gives 0xFFFFFFFF without setting
  // errno.
  return static_cast<ULONG>(negative ? 0 - v : v);
}

__int64 _wcstoi64(const WCHAR* s, WCHAR** end, int base) { return ScanSigned(s, end, base, INT64_MIN, INT64_MAX); }

// The number's text is ASCII; it is narrowed and read in the "C" locale.
double wcstod(const WCHAR* s, WCHAR** end) {
  char narrow[128];
  size_t n = 0;
  while (n + 1 < sizeof(narrow) && s[n] != 0 && s[n] < 0x80) {
    narrow[n] = static_cast<char>(s[n]);
    ++n;
  }
  narrow[n] = 0;
  char* stop = nullptr;
  const double value = strtod_l(narrow, &stop, CLocale());
  // Each character was narrowed to exactly one byte, so the offset where strtod_l stopped is also
  // the offset in the wide text.
  if (end != nullptr) *end = const_cast<WCHAR*>(s + (stop - narrow));
  return value;
}

int _wtoi(const WCHAR* s) { return static_cast<int>(wcstol(s, nullptr, 10)); }
LONG _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }
__int64 _wtoi64(const WCHAR* s) { return _wcstoi64(s, nullptr, 10); }
double _wtof(const WCHAR* s) { return wcstod(s, nullptr); }

WCHAR* _itow(int value, WCHAR* buffer, int radix) { return FormatSigned<WCHAR>(value, UINT32_MAX, buffer, radix); }
WCHAR* _ltow(LONG value, WCHAR* buffer, int radix) { return FormatSigned<WCHAR>(value, UINT32_MAX, buffer, radix); }
WCHAR* _ultow(ULONG value, WCHAR* buffer, int radix) { return FormatUnsigned<WCHAR>(value, false, buffer, radix); }
WCHAR* _i64tow(__int64 value, WCHAR* buffer, int radix) { return FormatSigned<WCHAR>(value, UINT64_MAX, buffer, radix); }
WCHAR* _ui64tow(UINT64 value, WCHAR* buffer, int radix) { return FormatUnsigned<WCHAR>(value, false, buffer, radix); }
char* _itoa(int value, char* buffer, int radix) { return FormatSigned<char>(value, UINT32_MAX, buffer, radix); }

errno_t wcscpy_s(WCHAR* dst, size_t size, const WCHAR* src) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return EINVAL;
  }
  const size_t n = wcsnlen(src, size);
  // No terminator within `size` characters means the text and its terminator don't fit. With size
  // 4, "abc" is copied, while "abcd" empties dst and returns ERANGE.
  if (n == size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::char_traits<WCHAR>::copy(dst, src, n + 1);
  return 0;
}

errno_t wcsncpy_s(WCHAR* dst, size_t size, const WCHAR* src, size_t count) {
  if (dst == nullptr || size == 0) return EINVAL;
  if (src == nullptr) {
    dst[0] = 0;
    return count == 0 ? 0 : EINVAL;
  }
  size_t n = wcsnlen(src, count);
  errno_t result = 0;
  // Only the part to be copied must fit: size 4 with count 3 takes "abc" from "abcdef", count 4
  // fails with ERANGE, and _TRUNCATE stores "abc" and returns STRUNCATE.
  if (n >= size) {
    if (count != _TRUNCATE) {
      dst[0] = 0;
      return ERANGE;
    }
    n = size - 1;
    result = STRUNCATE;
  }
  std::char_traits<WCHAR>::copy(dst, src, n);
  dst[n] = 0;
  return result;
}

errno_t wcscat_s(WCHAR* dst, size_t size, const WCHAR* src) {
  if (dst == nullptr || size == 0) return EINVAL;
  // `size` is the whole buffer, not the space left. If no terminator is found within it, dst is
  // not a valid string; it is emptied and EINVAL returned.
  const size_t used = wcsnlen(dst, size);
  if (src == nullptr || used == size) {
    dst[0] = 0;
    return EINVAL;
  }
  const size_t n = wcslen(src);
  if (used + n >= size) {
    dst[0] = 0;
    return ERANGE;
  }
  std::char_traits<WCHAR>::copy(dst + used, src, n + 1);
  return 0;
}

int _strnicmp(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Folds ASCII letters only; other bytes are compared as unsigned values, so those from 0x80 up
    // sort after ASCII whether or not char is signed.
    const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 0x20 : static_cast<unsigned char>(a[i]);
    const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 0x20 : static_cast<unsigned char>(b[i]);
    if (ca != cb || ca == 0) return ca - cb;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, SIZE_MAX); }

char* _strdup(const char* s) { return s == nullptr ? nullptr : strdup(s); }

extern "C" int WINAPI lstrlenW(LPCWSTR s) { return s == nullptr ? 0 : static_cast<int>(wcslen(s)); }

extern "C" LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  return wcscpy(dst, src);
}

// Copies at most maxLength - 1 characters and always terminates.
extern "C" LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength) {
  if (dst == nullptr || src == nullptr) return nullptr;
  // Without room even for a terminator dst stays untouched; a maxLength of 1 writes just the
  // terminator.
  if (maxLength <= 0) return dst;
  const size_t n = wcsnlen(src, static_cast<size_t>(maxLength - 1));
  // move, unlike copy, allows src and dst to overlap.
  std::char_traits<WCHAR>::move(dst, src, n);
  dst[n] = 0;
  return dst;
}

extern "C" LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (dst == nullptr || src == nullptr) return nullptr;
  return wcscat(dst, src);
}

namespace {
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

// Null compares as an empty string, and the difference is reduced to -1, 0 or 1. The order is that
// of code unit values, not of a language's sorting rules.
extern "C" int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return Sign(wcscmp(a ? a : u"", b ? b : u"")); }
extern "C" int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return Sign(_wcsicmp(a ? a : u"", b ? b : u"")); }
