/*
 * Checks the wide and narrow printf families by their text, return values and buffer contents. In
 * the table tests ROW formats its arguments through Format at once, and Check then compares the
 * collected results as UTF-8. The later tests mostly call the functions directly, because the
 * count, the terminator and the units past the end matter there too. kNihonSjis relies on
 * Shift_JIS being the code page while PELKO_ACP is unset, so the last test, which sets that
 * variable, clears it again.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "base/base.h"

namespace {

std::string Show(const std::u16string& s) { return PelkoUtf16ToUtf8(s); }

std::u16string Format(const WCHAR* format, ...) {
  WCHAR buffer[512];
  va_list args;
  va_start(args, format);
  const int n = vswprintf(buffer, 512, format, args);
  va_end(args);
  // The string is built from the returned count, not up to the first zero, so a wrong count shows
  // as a wrong row. A failed call yields a marker that no row expects.
  return n < 0 ? u"<failed>" : std::u16string(buffer, static_cast<size_t>(n));
}

struct Row {
  std::u16string expected;
  std::u16string actual;
  // Line of the ROW use; the comparison itself sits in Check, so gtest would report the same place
  // for every row.
  int line;
};
#define ROW(expected, ...) Row{expected, Format(__VA_ARGS__), __LINE__}

void Check(const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(Show(r.actual), Show(r.expected)) << "row at line " << r.line;
}

// "日本" in Shift_JIS.
const char kNihonSjis[] = "\x93\xfa\x96\x7b";

}  // namespace

TEST(Printf, Integers) {
  const LONG minusOne = -1;
  // Too large for a signed 32-bit value: read as signed it would print as -294967296.
  const ULONG big = 4000000000u;
  // A negative * width means left-justify and a negative * precision counts as none. Precision 0
  // prints nothing for the value 0, and a precision switches off the 0 flag, so %08.3d pads 007
  // with spaces. The h sizes cut the argument first: 65535 becomes -1 and 128 as %hhd becomes
  // -128.
  Check({
      ROW(u"-42|42|4294967295", u"%d|%i|%u", -42, 42, 4294967295u),
      ROW(u"beef|BEEF|10", u"%x|%X|%o", 0xbeef, 0xbeef, 8),
      ROW(u"0xff|0XFF|0|010|0", u"%#x|%#X|%#x|%#o|%#o", 255, 255, 0, 8, 0),
      ROW(u"+5| 5|-5|+0", u"%+d|% d|% d|%+d", 5, 5, -5, 0),
      ROW(u"   42|42   |00042|-0042", u"%5d|%-5d|%05d|%05d", 42, 42, 42, -42),
      ROW(u"007||     007|     007|-007", u"%.3d|%.0d|%8.3d|%08.3d|%.3d", 7, 0, 7, 7, -7),
      ROW(u"   42|42   |007|42", u"%*d|%*d|%.*d|%.*d", 5, 42, -5, 42, 3, 7, -1, 42),
      ROW(u"-1 7|4000000000", u"%ld %d|%lu", minusOne, 7, big),
      ROW(u"-9223372036854775808|18446744073709551615|123456789abcdef0",
          u"%I64d|%I64u|%I64x", INT64_MIN, UINT64_MAX, 0x123456789ABCDEF0ull),
      ROW(u"-5|5|8589934592", u"%lld|%llu|%zu", -5ll, 5ull, static_cast<size_t>(1) << 33),
      ROW(u"-1|5|-128", u"%hd|%hu|%hhd", 65535, 65536 + 5, 128),
      ROW(u"0000000000001234|    0000000000ABCDEF", u"%p|%20p", reinterpret_cast<void*>(0x1234),
          reinterpret_cast<void*>(0xabcdef)),
      ROW(u"100%|%5", u"100%%|%%%d", 5),
  });
}

TEST(Printf, StringsAndCharacters) {
  const char16_t unpaired[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  // Width counts UTF-16 units after conversion, so %4S adds two spaces to 日本. Precision on %S
  // counts source bytes: three bytes hold 日 and half of 本, and the half is dropped.
  Check({
      ROW(u"日本語|日本|日本|日本語|日本語", u"%s|%S|%hs|%ls|%ws", u"日本語", kNihonSjis, kNihonSjis, u"日本語", u"日本語"),
      ROW(u"  日本|日本  |", u"%4S|%-4S|", kNihonSjis, kNihonSjis),
      ROW(u"ab|日|日|日本", u"%.2s|%.1s|%.3S|%.4S", u"abcdef", u"日本", kNihonSjis, kNihonSjis),
      ROW(u"(null)|(null)|(nu", u"%s|%S|%.3s", static_cast<const WCHAR*>(nullptr), static_cast<const char*>(nullptr),
          static_cast<const WCHAR*>(nullptr)),
      ROW(unpaired, u"%s", unpaired),
      ROW(u"     abc|abc     |", u"%8s|%-8s|", u"abc", u"abc"),
      ROW(u"日|A|B|本|    x", u"%c|%C|%hc|%lc|%5c", u'日', 'A', 'B', u'本', u'x'),
      ROW(u"ｱ", u"%C", static_cast<char>(0xB1)),  // half-width katakana, one byte in Shift_JIS
  });
}

TEST(Printf, FloatingPoint) {
  // %g changes to exponent form below 1e-4 and from 1e6 at the default precision, so the rows sit
  // on both sides of each limit.
  Check({
      ROW(u"3.141590|3.14|3.142|3", u"%f|%.2f|%.3f|%.0f", 3.14159, 3.14159, 3.14159, 3.14159),
      ROW(u"1.234568e+04|1.234568E+04", u"%e|%E", 12345.678, 12345.678),
      ROW(u"0.0001|1e-05|1E+20|100000|1e+06", u"%g|%g|%G|%g|%g", 0.0001, 0.00001, 1e20, 100000.0, 1000000.0),
      ROW(u"     3.142|3.1       |+3.1|-0003.50|3.", u"%10.3f|%-10.1f|%+.1f|%08.2f|%#.0f", 3.14159, 3.14159, 3.14159,
          -3.5, 3.0),
      ROW(u"00003.14", u"%0*.*f", 8, 2, 3.14159),
      ROW(u"-inf|2.5", u"%f|%Lg", -std::numeric_limits<double>::infinity(), 2.5L),
  });
}

TEST(Printf, MalformedFormatsFail) {
  WCHAR buffer[16];
  // Even abc%, which starts with valid text, must leave an empty buffer. %n is refused as well,
  // although a valid int address is passed for it.
  for (const WCHAR* format : {u"%y", u"abc%", u"%n", u"%5"}) {
    int ignored = 0;
    EXPECT_EQ(swprintf(buffer, 16, format, &ignored), -1) << Show(format);
    EXPECT_EQ(buffer[0], 0) << Show(format);
  }
}

TEST(Printf, TruncationFollowsEachFunctionsRule) {
  WCHAR b[8];
  // The # fill shows which units a call left untouched.
  auto reset = [&b] { std::fill(std::begin(b), std::end(b), u'#'); };

  reset();
  EXPECT_EQ(_snwprintf(b, 5, u"%s", u"abc"), 3);
  EXPECT_EQ(std::u16string(b), u"abc");
  reset();
  EXPECT_EQ(_snwprintf(b, 5, u"%s", u"abcde"), 5);  // fills exactly: not terminated
  EXPECT_EQ(std::u16string(b, 6), u"abcde#");
  reset();
  // Failure still leaves the first five units written, with no terminator.
  EXPECT_EQ(_snwprintf(b, 5, u"%s", u"abcdef"), -1);
  EXPECT_EQ(std::u16string(b, 6), u"abcde#");

  reset();
  EXPECT_EQ(swprintf(b, 5, u"%s", u"abcd"), 4);
  EXPECT_EQ(std::u16string(b), u"abcd");
  reset();
  EXPECT_EQ(swprintf(b, 5, u"%s", u"abcde"), -1);  // terminated inside the count
  EXPECT_EQ(std::u16string(b), u"abcd");
  EXPECT_EQ(swprintf(nullptr, 5, u"x"), -1);

  EXPECT_EQ(_scwprintf(u"%s%d%S", u"ab", 123, kNihonSjis), 7);
  // A null buffer with count 0 asks for the length alone (2 + 3 = 5); with a nonzero count it is
  // an error.
  EXPECT_EQ(_snwprintf(nullptr, 0, u"%s%d", u"ab", 123), 5);
  EXPECT_EQ(_snprintf(nullptr, 0, "%s%d", "ab", 123), 5);
  EXPECT_EQ(_snwprintf(nullptr, 4, u"x"), -1);

  reset();
  EXPECT_EQ(StringCchPrintfW(b, 5, u"%d", 1234), S_OK);
  EXPECT_EQ(std::u16string(b), u"1234");
  EXPECT_EQ(StringCchPrintfW(b, 5, u"%d", 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(b), u"1234");
  EXPECT_EQ(StringCchPrintfW(b, 0, u"%d", 1), STRSAFE_E_INVALID_PARAMETER);

  char n[8];
  std::fill(std::begin(n), std::end(n), '#');
  EXPECT_EQ(_snprintf(n, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(std::string(n, 5), "abcd#");
  EXPECT_EQ(_snprintf(n, 8, "%s", "ab"), 2);
  EXPECT_STREQ(n, "ab");
}

TEST(Printf, WsprintfStopsAt1024Characters) {
  std::u16string longText(2000, u'x');
  // Room for the full 2001 characters and a terminator, so output past the limit would show up as
  // a changed # and not as an overrun.
  std::vector<WCHAR> buffer(2100, u'#');
  EXPECT_EQ(wsprintfW(buffer.data(), u"%s!", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], u'#');
  EXPECT_EQ(wsprintfW(buffer.data(), u"%I64u", UINT64_MAX), 20);
}

TEST(Printf, LongResultsAreCountedAndWritten) {
  std::u16string longText(3000, u'y');
  EXPECT_EQ(_scwprintf(u"%s%s", longText.c_str(), longText.c_str()), 6000);
  EXPECT_EQ(_scwprintf(u"%.400f", 1e300), 301 + 1 + 400);
}

TEST(Printf, NarrowFunctionsSwapTheStringWidths) {
  char b[64];
  // In the narrow functions %s takes narrow text and %S wide text. The count is in bytes: 3 + 4 +
  // 1 + 1 + 1 + 2 plus five bars makes 17.
  ASSERT_EQ(_snprintf(b, sizeof(b), "%s|%S|%hs|%ls|%ws|%C", "abc", u"日本", "x", u"y", u"z", u'日'), 17);
  EXPECT_EQ(std::string(b), std::string("abc|") + kNihonSjis + "|x|y|z|\x93\xfa");
  EXPECT_EQ(_scprintf("%5.1f|%-3d|", 2.25, 7), 10);
}

TEST(Printf, NarrowTextFollowsTheAnsiCodePageSetting) {
  ASSERT_EQ(setenv("PELKO_ACP", "65001", 1), 0);
  // EXPECT carries on after a failure, so the variable is still cleared for later tests.
  EXPECT_EQ(Show(Format(u"%S", "\xe6\x97\xa5\xe6\x9c\xac")), "日本");
  ASSERT_EQ(unsetenv("PELKO_ACP"), 0);
  EXPECT_EQ(Show(Format(u"%S", kNihonSjis)), "日本");
}
