/*
 * Parses wide text by a scanf format with Windows widths. One loop walks the format while a cursor
 * walks the input; integers and floats are first collected as narrow ASCII text, then handed to
 * strtoull or strtod_l, while strings go through a UTF-16 buffer. The results are written through
 * pointers pulled from one shared va_list, so each must be taken in format order and a suppressed
 * field takes none. The first mismatch or the end of the input stops the scan, and fields stored
 * before it stay stored.
 */
#include "base/wscanf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "base/codepage.h"
#include "base/wstring.h"

namespace {

enum class Size { Default, Char, Short, Long, LongLong, LongDouble, Wide };

bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigitIn(WCHAR c, int base) {
  if (c >= u'0' && c <= u'9') return c - u'0' < base;
  if (base == 16) return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  return false;
}

// Created once on first use and kept for the life of the process, so a float field doesn't pay for
// newlocale.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// The input as a cursor that a field may read at most `width` units of.
class Input {
 public:
  explicit Input(const WCHAR* text) : p_(text) {}
  // At the end this yields the terminating 0, which is neither a space nor a digit. The number
  // scanners rely on that to stop without asking AtEnd.
  WCHAR Peek() const { return *p_; }
  bool AtEnd() const { return *p_ == 0; }
  void Next() { ++p_; }
  void SkipSpace() {
    while (IsSpace(*p_)) ++p_;
  }
  size_t Consumed(const WCHAR* start) const { return static_cast<size_t>(p_ - start); }
  const WCHAR* Position() const { return p_; }

 private:
  const WCHAR* p_;
};

// Reads an integer's text (sign, base prefix, digits) into `digits`; false when no digit was read.
bool ScanIntegerText(Input& in, size_t width, int& base, std::string& digits) {
  // `left` counts the whole field, so the sign and the prefix use up width too: %3x on "0x1F"
  // takes "0x1" and leaves "F" for the next conversion.
  size_t left = width;
  auto take = [&]() {
    digits.push_back(static_cast<char>(in.Peek()));
    in.Next();
    --left;
  };
  if (left > 0 && (in.Peek() == u'+' || in.Peek() == u'-')) take();
  // `base` is an in-out argument: 0 becomes 16 after "0x", 8 after a plain leading 0 and 10
  // otherwise, and the caller passes the result to strtoull. With %i, "010" gives 8 and "0x10"
  // gives 16.
  if (base == 0 || base == 16) {
    if (left > 0 && in.Peek() == u'0') {
      take();
      if (left > 0 && (in.Peek() == u'x' || in.Peek() == u'X')) {
        take();
        base = 16;
      } else if (base == 0) {
        base = 8;
      }
    } else if (base == 0) {
      base = 10;
    }
  }
  // A lone "0" was already taken by the prefix test and counts as a digit. After "0x" the last
  // character is 'x', so at least one hex digit must follow.
  bool any = !digits.empty() && digits.back() == '0';
  while (left > 0 && IsDigitIn(in.Peek(), base)) {
    take();
    any = true;
  }
  return any;
}

// Collects sign, digits, point and exponent. A digit is needed on either side of the point, so
// "5." and ".5" pass while "." fails. Names such as "inf" are not read.
bool ScanFloatText(Input& in, size_t width, std::string& text) {
  size_t left = width;
  auto take = [&]() {
    text.push_back(static_cast<char>(in.Peek()));
    in.Next();
    --left;
  };
  if (left > 0 && (in.Peek() == u'+' || in.Peek() == u'-')) take();
  bool digits = false;
  while (left > 0 && IsDigitIn(in.Peek(), 10)) take(), digits = true;
  if (left > 0 && in.Peek() == u'.') {
    take();
    while (left > 0 && IsDigitIn(in.Peek(), 10)) take(), digits = true;
  }
  if (!digits) return false;
  if (left > 0 && (in.Peek() == u'e' || in.Peek() == u'E')) {
    take();
    if (left > 0 && (in.Peek() == u'+' || in.Peek() == u'-')) take();
    while (left > 0 && IsDigitIn(in.Peek(), 10)) take();
  }
  return true;
}

// A %[...] set: the characters listed, or all others after '^'; ']' first is a member.
struct CharSet {
  // Both pointers point into the format string itself, with `end` at the closing ']'; nothing is
  // copied.
  const WCHAR* begin = nullptr;
  const WCHAR* end = nullptr;
  bool negated = false;

  bool Contains(WCHAR c) const {
    bool found = false;
    for (const WCHAR* p = begin; p < end && !found; ++p) {
      // A hyphen makes a range only with a character after it inside the set, so the last '-' in
      // "a-" stands for itself. The step of 2 plus the loop's own ++p passes the three characters
      // of a range.
      if (p + 2 < end && p[1] == u'-') {
        found = c >= p[0] && c <= p[2];
        p += 2;
      } else {
        found = c == *p;
      }
    }
    return found != negated;
  }
};

// The va_list comes by reference so that the pointer taken here is also gone for the caller's next
// field. The caller's buffer must have room for the field and, except for %c, a terminator.
void StoreText(const std::u16string& text, bool wide, bool terminate, va_list& args) {
  if (wide) {
    WCHAR* out = va_arg(args, WCHAR*);
    std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
    if (terminate) out[text.size()] = 0;
    return;
  }
  char* out = va_arg(args, char*);
  int n = 0;
  // An empty text skips the conversion, leaving n at 0; a conversion that returns 0 likewise ends
  // as an empty string.
  if (!text.empty()) {
    n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out, static_cast<int>(text.size()) * 2,
                            nullptr, nullptr);
  }
  if (terminate) out[n > 0 ? n : 0] = 0;
}

// Unsigned conversions come here as well, since the stored bits are the same: "4294967295" read
// with %u is written as the int -1, which is 0xFFFFFFFF to the caller.
void StoreSigned(long long v, Size size, va_list& args) {
  switch (size) {
    case Size::Char: *va_arg(args, signed char*) = static_cast<signed char>(v); break;
    case Size::Short: *va_arg(args, short*) = static_cast<short>(v); break;
    case Size::LongLong: *va_arg(args, long long*) = v; break;
    default: *va_arg(args, int*) = static_cast<int>(v); break;  // long is 32-bit on Windows
  }
}

}  // namespace

int vswscanf(const WCHAR* input, const WCHAR* format, va_list args) {
  if (input == nullptr || format == nullptr) return EOF;
  va_list ap;
  // A va_list parameter may have decayed to a pointer, which could not bind to the va_list& of the
  // store functions. The local copy can, and it leaves the caller's list for the caller to end.
  va_copy(ap, args);
  Input in(input);
  const WCHAR* start = input;
  int stored = 0;
  bool converted = false;
  const WCHAR* f = format;
  // Each return after va_copy goes through here, so va_end runs once. Running out of input gives
  // EOF only before the first completed conversion; later it gives the count so far.
  auto finish = [&](bool inputFailure) {
    va_end(ap);
    return (inputFailure && !converted) ? EOF : stored;
  };
  while (*f != 0) {
    if (IsSpace(*f)) {
      while (IsSpace(*f)) ++f;
      in.SkipSpace();
      continue;
    }
    // Literal text must match exactly, and "%%" is matched as one '%'. Unlike a conversion such as
    // %d, neither skips spaces in the input first.
    if (*f != u'%' || f[1] == u'%') {
      if (*f == u'%') ++f;
      if (in.AtEnd()) return finish(true);
      if (in.Peek() != *f) return finish(false);
      in.Next();
      ++f;
      continue;
    }
    ++f;
    const bool suppress = *f == u'*';
    if (suppress) ++f;
    size_t width = 0;
    while (*f >= u'0' && *f <= u'9') width = width * 10 + static_cast<size_t>(*f++ - u'0');
    Size size = Size::Default;
    if (*f == u'h') {
      // For "hh" the comma expression steps over the first letter and the shared ++f over the
      // second; "ll" works the same way.
      size = f[1] == u'h' ? (++f, Size::Char) : Size::Short;
      ++f;
    } else if (*f == u'l') {
      size = f[1] == u'l' ? (++f, Size::LongLong) : Size::Long;
      ++f;
    } else if (*f == u'L') {
      size = Size::LongDouble;
      ++f;
    } else if (*f == u'w') {
      size = Size::Wide;
      ++f;
    } else if (*f == u'I' && f[1] == u'6' && f[2] == u'4') {
      size = Size::LongLong;
      f += 3;
    } else if (*f == u'z' || *f == u'j' || *f == u't') {
      size = Size::LongLong;
      ++f;
    }
    const WCHAR conversion = *f;
    if (conversion == 0) return finish(false);
    ++f;

    // Handled before the end-of-input test, so %n still stores its position when the input is used
    // up. It doesn't add to the returned count.
    if (conversion == u'n') {
      if (!suppress) *va_arg(ap, int*) = static_cast<int>(in.Consumed(start));
      continue;
    }
    if (conversion != u'c' && conversion != u'C' && conversion != u'[') in.SkipSpace();
    if (in.AtEnd()) return finish(true);
    const size_t limit = width == 0 ? SIZE_MAX : width;

    switch (conversion) {
      case u'd':
      case u'i':
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        int base = conversion == u'i' ? 0 : conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
        std::string text;
        if (!ScanIntegerText(in, limit, base, text)) return finish(false);
        // strtoull negates a leading '-' in unsigned arithmetic: the bits a signed store wants.
        const long long value = static_cast<long long>(std::strtoull(text.c_str(), nullptr, base));
        if (!suppress) StoreSigned(value, size, ap);
        break;
      }
      case u'e':
      case u'E':
      case u'f':
      case u'g':
      case u'G': {
        std::string text;
        if (!ScanFloatText(in, limit, text)) return finish(false);
        const double value = strtod_l(text.c_str(), nullptr, CLocale());
        if (!suppress) {
          if (size == Size::Long) *va_arg(ap, double*) = value;
          else if (size == Size::LongDouble) *va_arg(ap, long double*) = value;
          else *va_arg(ap, float*) = static_cast<float>(value);
        }
        break;
      }
      case u'p': {
        int base = 16;
        std::string text;
        if (!ScanIntegerText(in, limit, base, text)) return finish(false);
        if (!suppress) *va_arg(ap, void**) = reinterpret_cast<void*>(std::strtoull(text.c_str(), nullptr, 16));
        break;
      }
      case u's':
      case u'S':
      case u'c':
      case u'C':
      case u'[': {
        // An explicit h, l or w decides the width; without one the lower-case conversions store
        // wide text and the upper-case %S and %C narrow text.
        const bool wide = size == Size::Short ? false
                          : (size == Size::Long || size == Size::Wide) ? true
                          : (conversion == u's' || conversion == u'c' || conversion == u'[');
        std::u16string text;
        if (conversion == u'c' || conversion == u'C') {
          const size_t count = width == 0 ? 1 : width;
          while (text.size() < count && !in.AtEnd()) {
            text.push_back(in.Peek());
            in.Next();
          }
        } else if (conversion == u'[') {
          CharSet set;
          if (*f == u'^') {
            set.negated = true;
            ++f;
          }
          set.begin = f;
          // Stepping over a leading ']' keeps it from closing the set: in "%[^]x]" the set is
          // "]x", negated.
          if (*f == u']') ++f;
          while (*f != 0 && *f != u']') ++f;
          if (*f == 0) return finish(false);
          set.end = f++;
          // The AtEnd test is needed because a negated set also contains the terminating 0 and
          // would otherwise run past the end of the input.
          while (text.size() < limit && !in.AtEnd() && set.Contains(in.Peek())) {
            text.push_back(in.Peek());
            in.Next();
          }
          if (text.empty()) return finish(false);
        } else {
          while (text.size() < limit && !in.AtEnd() && !IsSpace(in.Peek())) {
            text.push_back(in.Peek());
            in.Next();
          }
        }
        if (!suppress) StoreText(text, wide, conversion != u'c' && conversion != u'C', ap);
        break;
      }
      default: return finish(false);
    }
    // A suppressed field counts as converted but not as stored, so "%*d %d" on "5" returns 0
    // rather than EOF.
    converted = true;
    if (!suppress) ++stored;
  }
  return finish(false);
}

int swscanf(const WCHAR* input, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vswscanf(input, format, args);
  va_end(args);
  return n;
}
