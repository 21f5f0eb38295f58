/*
 * Formats printf-style text with Windows rules for both wide and narrow output. One template
 * parser, FormatCore, walks the format, takes arguments from the va_list in order and hands
 * finished fields to a Sink, which stores what fits and counts the rest. FormatCore writes no
 * terminator and returns the full length, or -1 with errno set. The public functions around it
 * differ in how they terminate the buffer and report truncation, so those rules belong in them and
 * not in the parser.
 */
#include "base/wprintf.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

#include "base/codepage.h"
#include "base/errors.h"
#include "base/wstring.h"

namespace {

// Output that keeps counting past the end of its buffer.
template <typename Ch>
class Sink {
 public:
  // A null buffer gets capacity 0 whatever count came with it, so the sink just counts.
  Sink(Ch* out, size_t capacity) : out_(out), capacity_(out == nullptr ? 0 : capacity) {}

  void Put(Ch c) {
    if (length_ < capacity_) out_[length_] = c;
    ++length_;
  }
  template <typename Src>
  void Put(const Src* text, size_t n) {
    // Once the length has passed the capacity, the unsigned subtraction below would wrap to a huge
    // room, so this test has to come first.
    if (length_ < capacity_) {
      const size_t room = capacity_ - length_;
      const size_t k = n < room ? n : room;
      if constexpr (sizeof(Src) == sizeof(Ch)) {
        std::memcpy(out_ + length_, text, k * sizeof(Ch));
      } else {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into
        // 0xFFxx units. No code page is applied here; callers convert non-ASCII text beforehand.
        for (size_t i = 0; i < k; ++i) out_[length_ + i] = static_cast<Ch>(static_cast<unsigned char>(text[i]));
      }
    }
    length_ += n;
  }
  void Fill(Ch c, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(c);
  }
  size_t Length() const { return length_; }

 private:
  Ch* out_;
  size_t capacity_;
  size_t length_ = 0;
};

// Long does not widen integers, which stay 32-bit; for characters and strings it selects a wide
// argument.
enum class Size { Default, Char, Short, Long, LongLong, LongDouble, Wide };

struct Conversion {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  size_t width = 0;
  // -1 means no precision was given, which differs from 0: %.0d prints nothing for the value 0.
  int precision = -1;
  Size size = Size::Default;
};

// Pads a field made of a prefix (sign, 0x), leading zeros and a body.
template <typename Ch, typename Src>
void PutField(Sink<Ch>& sink, const Conversion& conv, const char* prefix, size_t prefixLength, size_t zeros, const Src* body,
              size_t bodyLength) {
  // For %8.4d and -42 the prefix is 1, the zeros 2 and the body 2, so 3 blanks go in front: "
  // -0042". With the left flag they follow the body.
  const size_t used = prefixLength + zeros + bodyLength;
  const size_t pad = conv.width > used ? conv.width - used : 0;
  if (!conv.left) sink.Fill(static_cast<Ch>(' '), pad);
  sink.Put(prefix, prefixLength);
  sink.Fill(static_cast<Ch>('0'), zeros);
  sink.Put(body, bodyLength);
  if (conv.left) sink.Fill(static_cast<Ch>(' '), pad);
}

template <typename Ch>
void PutInteger(Sink<Ch>& sink, const Conversion& conv, uint64_t magnitude, bool negative, bool isSigned, Ch conversion) {
  // The longest result is a 64-bit value in octal, 22 digits. They are produced from the last one
  // back, so p ends at the first digit.
  char digits[24];
  char* end = digits + sizeof(digits);
  char* p = end;
  const char* alphabet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = (conversion == 'x' || conversion == 'X') ? 16 : conversion == 'o' ? 8 : 10;
  // Precision 0 prints nothing for the value 0.
  if (!(magnitude == 0 && conv.precision == 0)) {
    do {
      *--p = alphabet[magnitude % base];
      magnitude /= base;
    } while (magnitude != 0);
  }
  size_t count = static_cast<size_t>(end - p);
  char prefix[2];
  size_t prefixLength = 0;
  if (isSigned) {
    if (negative) prefix[prefixLength++] = '-';
    else if (conv.plus) prefix[prefixLength++] = '+';
    else if (conv.space) prefix[prefixLength++] = ' ';
  }
  // A value of zero gets no 0x prefix, whether it is printed as "0" or, with precision 0, as
  // nothing.
  if (conv.alternate && base == 16 && count != 0 && !(count == 1 && *p == '0')) {
    prefix[prefixLength++] = '0';
    prefix[prefixLength++] = static_cast<char>(conversion);
  }
  size_t zeros = 0;
  // A given precision overrides the zero flag: %08.3d of 5 gives two zeros and is then padded with
  // blanks.
  if (conv.precision >= 0) {
    if (static_cast<size_t>(conv.precision) > count) zeros = static_cast<size_t>(conv.precision) - count;
  } else if (conv.zero && !conv.left && conv.width > count + prefixLength) {
    // The sign takes part of the width: %08d of -42 needs 8 - 2 - 1 = 5 zeros and gives
    // "-0000042".
    zeros = conv.width - count - prefixLength;
  }
  // The alternate octal form needs one leading zero, added if none is there yet: 8 prints as
  // "010", and 0 with precision 0 prints as "0".
  if (conv.alternate && base == 8 && zeros == 0 && (count == 0 || *p != '0')) zeros = 1;
  PutField(sink, conv, prefix, prefixLength, zeros, p, count);
}

locale_t CLocale() {
  // Created on first use and kept for the life of the process, so callers must not free it.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

template <typename Ch>
void PutFloat(Sink<Ch>& sink, const Conversion& conv, long double value, bool isLong, Ch conversion) {
  char format[32];
  char* f = format;
  *f++ = '%';
  if (conv.left) *f++ = '-';
  if (conv.plus) *f++ = '+';
  if (conv.space) *f++ = ' ';
  if (conv.alternate) *f++ = '#';
  if (conv.zero) *f++ = '0';
  *f++ = '*';
  *f++ = '.';
  *f++ = '*';
  if (isLong) *f++ = 'L';
  *f++ = static_cast<char>(conversion);
  *f = 0;
  const int width = static_cast<int>(conv.width);
  const int precision = conv.precision >= 0 ? conv.precision : 6;
  // Keeps the decimal point a '.' whatever locale the program has set. uselocale affects this
  // thread alone, and the previous locale is put back at the end.
  const locale_t previous = uselocale(CLocale());
  char small[256];
  int n = isLong ? std::snprintf(small, sizeof(small), format, width, precision, value)
                 : std::snprintf(small, sizeof(small), format, width, precision, static_cast<double>(value));
  if (n >= 0 && static_cast<size_t>(n) < sizeof(small)) {
    sink.Put(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    // snprintf returned the length it needs without the terminator. %f of 1e300 gets here: 301
    // digits, a point and 6 decimals make 308 characters.
    std::string large(static_cast<size_t>(n) + 1, '\0');
    if (isLong) std::snprintf(large.data(), large.size(), format, width, precision, value);
    else std::snprintf(large.data(), large.size(), format, width, precision, static_cast<double>(value));
    sink.Put(large.data(), static_cast<size_t>(n));
  }
  uselocale(previous);
}

// The number of units of a string argument that the precision lets through; a
// narrow text is never cut between the two bytes of a character.
size_t ArgumentLength(const WCHAR* s, int precision) {
  // With a precision the scan stops at that limit, so the text need not be terminated within it.
  return precision < 0 ? wcslen(s) : wcsnlen(s, static_cast<size_t>(precision));
}
size_t ArgumentLength(const char* s, int precision) {
  if (precision < 0) return std::strlen(s);
  const size_t n = strnlen(s, static_cast<size_t>(precision));
  // The terminator came before the limit, so no character can have been cut.
  if (n < static_cast<size_t>(precision)) return n;
  const UINT acp = GetACP();
  // Walks from the start because a trail byte can have the value of a lead byte. With two
  // double-byte characters and a precision of 3, i goes 0, 2, 4, passes n and the result drops to
  // 2.
  size_t i = 0;
  while (i < n) i += IsDBCSLeadByteEx(acp, static_cast<BYTE>(s[i])) ? 2 : 1;
  return i > n ? n - 1 : n;
}

bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  }
  return true;
}

// A string argument: same width as the output is copied, the other converted through the ANSI code page.
void PutString(Sink<WCHAR>& sink, const Conversion& conv, const WCHAR* s, size_t n) { PutField(sink, conv, "", 0, 0, s, n); }
void PutString(Sink<char>& sink, const Conversion& conv, const char* s, size_t n) { PutField(sink, conv, "", 0, 0, s, n); }

void PutString(Sink<WCHAR>& sink, const Conversion& conv, const char* s, size_t n) {
  // ASCII is widened by the sink without a conversion buffer.
  if (n == 0 || IsAscii(s, n)) {
    PutField(sink, conv, "", 0, 0, s, n);
    return;
  }
  // A byte yields at most one UTF-16 unit, so n units are enough. Width is applied after
  // conversion: 4 bytes holding two Shift_JIS characters in %6hs get 4 blanks.
  std::u16string wide(n, u'\0');
  const int converted = MultiByteToWideChar(CP_ACP, 0, s, static_cast<int>(n), wide.data(), static_cast<int>(n));
  // A failed conversion leaves an empty body, which is still padded to the width.
  PutField(sink, conv, "", 0, 0, wide.data(), converted > 0 ? static_cast<size_t>(converted) : 0);
}

void PutString(Sink<char>& sink, const Conversion& conv, const WCHAR* s, size_t n) {
  if (n == 0) {
    PutField(sink, conv, "", 0, 0, "", 0);
    return;
  }
  // Four bytes per unit leave room to spare; UTF-8 needs at most 3 for one UTF-16 unit.
  std::string narrow(n * 4, '\0');
  const int converted =
      WideCharToMultiByte(CP_ACP, 0, s, static_cast<int>(n), narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  PutField(sink, conv, "", 0, 0, narrow.data(), converted > 0 ? static_cast<size_t>(converted) : 0);
}

template <typename Ch, typename Src>
void PutStringArgument(Sink<Ch>& sink, const Conversion& conv, const Src* s) {
  // Stands in for a null pointer and obeys the precision like other text, so %.3s prints "(nu".
  static const Src kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (s == nullptr) s = kNull;
  PutString(sink, conv, s, ArgumentLength(s, conv.precision));
}

bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }

template <typename Ch>
int FormatCore(Ch* buffer, size_t capacity, const Ch* format, va_list args) {
  constexpr bool kWideOutput = sizeof(Ch) == sizeof(WCHAR);
  if (format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  Sink<Ch> sink(buffer, capacity);
  const Ch* p = format;
  while (*p != 0) {
    if (*p != '%') {
      const Ch* start = p;
      while (*p != 0 && *p != '%') ++p;
      sink.Put(start, static_cast<size_t>(p - start));
      continue;
    }
    ++p;
    Conversion conv;
    for (;; ++p) {
      if (*p == '-') conv.left = true;
      else if (*p == '+') conv.plus = true;
      else if (*p == ' ') conv.space = true;
      else if (*p == '#') conv.alternate = true;
      else if (*p == '0') conv.zero = true;
      else break;
    }
    // The width, the precision and then the value are taken from args in this order, which has to
    // match the caller's argument list.
    if (*p == '*') {
      const int w = va_arg(args, int);
      if (w < 0) conv.left = true;
      // Negating in unsigned arithmetic also works for INT_MIN. A width argument of -5 means
      // left-aligned in 5.
      conv.width = w < 0 ? 0u - static_cast<unsigned>(w) : static_cast<unsigned>(w);
      ++p;
    } else {
      while (IsDigit(*p)) conv.width = conv.width * 10 + static_cast<size_t>(*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        const int v = va_arg(args, int);
        // A negative precision argument counts as none given.
        conv.precision = v < 0 ? -1 : v;
        ++p;
      } else {
        // A dot without digits means precision 0.
        conv.precision = 0;
        while (IsDigit(*p)) conv.precision = conv.precision * 10 + (*p++ - '0');
      }
    }
    switch (*p) {
      case 'h':
        ++p;
        if (*p == 'h') {
          ++p;
          conv.size = Size::Char;
        } else {
          conv.size = Size::Short;
        }
        break;
      case 'l':
        ++p;
        if (*p == 'l') {
          ++p;
          conv.size = Size::LongLong;
        } else {
          conv.size = Size::Long;
        }
        break;
      case 'L': ++p; conv.size = Size::LongDouble; break;
      case 'w': ++p; conv.size = Size::Wide; break;
      case 'z':
      case 'j':
      case 't': ++p; conv.size = Size::LongLong; break;
      case 'I':
        // p[2] is read after p[1] has matched, so the test does not run past the terminator. I32
        // keeps the default size, which is already 32-bit.
        if (p[1] == '6' && p[2] == '4') {
          p += 3;
          conv.size = Size::LongLong;
        } else if (p[1] == '3' && p[2] == '2') {
          p += 3;
        } else {
          ++p;
          conv.size = Size::LongLong;  // pointer-sized
        }
        break;
      default: break;
    }
    const Ch conversion = *p;
    // The format ended inside a conversion, as in "%5".
    if (conversion == 0) {
      errno = EINVAL;
      return -1;
    }
    ++p;
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t v;
        // Small types arrive promoted to int and are cut back here: %hd of 70000 prints 4464. With
        // %ld an int is read, so callers should pass LONG, not a 64-bit Linux long.
        if (conv.size == Size::LongLong) v = va_arg(args, long long);
        else if (conv.size == Size::Short) v = static_cast<short>(va_arg(args, int));
        else if (conv.size == Size::Char) v = static_cast<signed char>(va_arg(args, int));
        else v = va_arg(args, int);  // long is 32-bit on Windows
        // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest
        // int64_t, which has no positive counterpart.
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutInteger(sink, conv, magnitude, v < 0, true, conversion);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        if (conv.size == Size::LongLong) v = va_arg(args, unsigned long long);
        else if (conv.size == Size::Short) v = static_cast<unsigned short>(va_arg(args, unsigned));
        else if (conv.size == Size::Char) v = static_cast<unsigned char>(va_arg(args, unsigned));
        else v = va_arg(args, unsigned);
        PutInteger(sink, conv, v, false, false, conversion);
        break;
      }
      case 'p': {
        // Keeps just the width and alignment; the precision forces 16 digits without 0x, so 0x1234
        // prints as 0000000000001234.
        Conversion pointer;
        pointer.width = conv.width;
        pointer.left = conv.left;
        pointer.precision = 2 * sizeof(void*);
        PutInteger(sink, pointer, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, false, static_cast<Ch>('X'));
        break;
      }
      case 'c':
      case 'C': {
        // %c is the output's own width; %C, %hc, %lc and %wc say which width the argument has.
        const bool wideArgument = conv.size == Size::Short ? false
                                  : (conv.size == Size::Long || conv.size == Size::Wide) ? true
                                  : (conversion == 'c') == kWideOutput;
        const int v = va_arg(args, int);
        conv.precision = -1;
        if (wideArgument) {
          const WCHAR c = static_cast<WCHAR>(v);
          // Below 0x80 the value is the same in both widths and is copied; a higher one of the
          // other width goes through the ANSI code page.
          if (kWideOutput || c < 0x80) PutField(sink, conv, "", 0, 0, &c, 1);
          else PutString(sink, conv, &c, 1);
        } else {
          const char c = static_cast<char>(v);
          if (!kWideOutput || static_cast<unsigned char>(c) < 0x80) PutField(sink, conv, "", 0, 0, &c, 1);
          else PutString(sink, conv, &c, 1);
        }
        break;
      }
      case 's':
      case 'S': {
        // Without a size prefix, wide output takes %s as wide and %S as narrow, and narrow output
        // the reverse.
        const bool wideArgument = conv.size == Size::Short ? false
                                  : (conv.size == Size::Long || conv.size == Size::Wide) ? true
                                  : (conversion == 's') == kWideOutput;
        if (wideArgument) PutStringArgument(sink, conv, va_arg(args, const WCHAR*));
        else PutStringArgument(sink, conv, va_arg(args, const char*));
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // A float arrives promoted to double. The L prefix must match a real long double argument,
        // which is passed differently.
        if (conv.size == Size::LongDouble) PutFloat(sink, conv, va_arg(args, long double), true, conversion);
        else PutFloat(sink, conv, va_arg(args, double), false, conversion);
        break;
      case '%': sink.Put(static_cast<Ch>('%')); break;
      // The argument's type is unknown here, so the rest of args could not be read correctly.
      default:
        // Unknown conversions, and %n which the Windows library refuses.
        errno = EINVAL;
        return -1;
    }
  }
  // A longer text could not be reported in the int result.
  if (sink.Length() > static_cast<size_t>(INT32_MAX)) {
    errno = ERANGE;
    return -1;
  }
  return static_cast<int>(sink.Length());
}

// The old bounded form shared by _snwprintf and _snprintf.
template <typename Ch>
int FormatBounded(Ch* buffer, size_t count, const Ch* format, va_list args) {
  if (buffer == nullptr && count != 0) {
    errno = EINVAL;
    return -1;
  }
  const int n = FormatCore(buffer, count, format, args);
  if (n < 0) return -1;
  if (buffer == nullptr) return n;  // the size query: no buffer and a count of 0
  // Terminates only if there is room: "abc" with a count of 3 returns 3 without a terminator, and
  // with a count of 2 stores "ab" and returns -1.
  if (static_cast<size_t>(n) < count) buffer[n] = 0;
  return static_cast<size_t>(n) <= count ? n : -1;
}

}  // namespace

// Adds no terminator and returns the full length even beyond capacity, so the caller must compare
// the two and end the text itself.
int PelkoFormatV(WCHAR* buffer, size_t capacity, const WCHAR* format, va_list args) {
  return FormatCore(buffer, capacity, format, args);
}

int PelkoFormatV(char* buffer, size_t capacity, const char* format, va_list args) {
  return FormatCore(buffer, capacity, format, args);
}

int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  if (buffer == nullptr || count == 0) {
    errno = EINVAL;
    return -1;
  }
  const int n = FormatCore(buffer, count, format, args);
  if (n >= 0 && static_cast<size_t>(n) < count) {
    buffer[n] = 0;
    return n;
  }
  // A format error empties the buffer; a text that is too long keeps its first count - 1 units.
  // Both return -1, so "abcd" with a count of 4 leaves "abc".
  buffer[n < 0 ? 0 : count - 1] = 0;
  return -1;
}

int PelkoSwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vswprintf(buffer, count, format, args);
  va_end(args);
  return n;
}

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
  return FormatBounded(buffer, count, format, args);
}

int PelkoSnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatBounded(buffer, count, format, args);
  va_end(args);
  return n;
}

// Counts without storing and leaves out the terminator. The walk uses up args, so printing
// afterwards needs a va_copy made beforehand.
int _vscwprintf(const WCHAR* format, va_list args) { return FormatCore<WCHAR>(nullptr, 0, format, args); }

int PelkoScwprintf(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatCore<WCHAR>(nullptr, 0, format, args);
  va_end(args);
  return n;
}

int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return FormatBounded(buffer, count, format, args);
}

int PelkoSnprintf(char* buffer, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatBounded(buffer, count, format, args);
  va_end(args);
  return n;
}

int _vscprintf(const char* format, va_list args) { return FormatCore<char>(nullptr, 0, format, args); }

int PelkoScprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatCore<char>(nullptr, 0, format, args);
  va_end(args);
  return n;
}

namespace {
// In WCHAR units, with the terminator included.
constexpr size_t kWsprintfLimit = 1024;
}

// The buffer's size is not passed in, so the caller must provide room for the result, up to 1024
// units with its terminator.
extern "C" int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  int n = FormatCore(buffer, kWsprintfLimit - 1, format, args);
  if (n < 0) {
    buffer[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // n counts the whole text, so it is clamped before it serves as an index. Truncation is not
  // reported as an error here.
  if (static_cast<size_t>(n) > kWsprintfLimit - 1) n = static_cast<int>(kWsprintfLimit - 1);
  buffer[n] = 0;
  return n;
}

int PelkoWsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wvsprintfW(buffer, format, args);
  va_end(args);
  return n;
}

extern "C" HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args) {
  // Refusing a size of 0 also keeps cchDest - 1 below from wrapping.
  if (dest == nullptr || cchDest == 0 || cchDest > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  const int n = FormatCore(dest, cchDest - 1, format, args);
  if (n < 0) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  if (static_cast<size_t>(n) > cchDest - 1) {
    // The cut text stays usable and terminated, and the separate error code tells truncation from
    // a bad format, which empties dest.
    dest[cchDest - 1] = 0;
    return STRSAFE_E_INSUFFICIENT_BUFFER;
  }
  dest[n] = 0;
  return S_OK;
}

// Returns a status and not a length, unlike the other variadic wrappers here.
HRESULT PelkoStringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = StringCchVPrintfW(dest, cchDest, format, args);
  va_end(args);
  return hr;
}
