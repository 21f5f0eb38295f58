/*
 * Checks the wide string functions, and a few narrow ones, where their edge rules matter:
 * comparison order, null arguments, number ranges and buffers that are too small. Tables drive the
 * comparison and integer parsing cases, with the failing text added to each message. The remaining
 * tests call the functions one by one, and some calls build on the buffer left by the call before,
 * so their order matters.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"

namespace {
// The wcs comparisons promise just a sign, so their results are reduced to -1, 0 or 1 first. The
// lstr results are compared directly and must be exactly those values.
int Sign(int v) { return (v > 0) - (v < 0); }
std::string Show(const WCHAR* s) { return PelkoUtf16ToUtf8(s); }
}  // namespace

TEST(WideString, Comparisons) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    int exact;
    int folded;
  } cases[] = {
      {u"abc", u"abc", 0, 0},   {u"Abc", u"aBC", -1, 0}, {u"abc", u"abd", -1, -1}, {u"ab", u"abc", -1, -1},
      {u"_", u"A", 1, -1},      // folding to lower case puts '_' before the letters
      {u"É", u"é", -1, 0},      {u"Ａ", u"ａ", -1, 0},   {u"日本", u"日", 1, 1},   {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.exact) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.exact) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.folded) << Show(c.a) << " " << Show(c.b);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.folded) << Show(c.a) << " " << Show(c.b);
  }
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
  EXPECT_LT(_wcsnicmp(u"ABCx", u"abcy", 4), 0);
  // The lstr comparison treats null as an empty string.
  EXPECT_EQ(lstrcmpW(nullptr, u""), 0);
  EXPECT_LT(lstrcmpW(nullptr, u"a"), 0);
  EXPECT_EQ(_stricmp("HeLLo", "hello"), 0);
  EXPECT_LT(_strnicmp("abc", "ABD", 3), 0);
  EXPECT_EQ(_strnicmp("abc", "ABD", 2), 0);
}

TEST(WideString, Searching) {
  const WCHAR* s = u"a\\b\\日本\\c";
  EXPECT_EQ(wcschr(s, u'\\'), s + 1);
  EXPECT_EQ(wcsrchr(s, u'\\'), s + 6);
  EXPECT_EQ(wcschr(s, 0), s + 8);  // the terminator is part of the string
  EXPECT_EQ(wcschr(s, u'z'), nullptr);
  EXPECT_EQ(wcsstr(s, u"日本"), s + 4);
  EXPECT_EQ(wcsstr(s, u""), s);
  // wcsstr needs 本 and c side by side, but a backslash separates them; wcspbrk below takes the
  // same text as a set and stops at 本.
  EXPECT_EQ(wcsstr(s, u"本c"), nullptr);
  EXPECT_EQ(wcspbrk(s, u"本c"), s + 5);
  EXPECT_EQ(wcspbrk(s, u"xyz"), nullptr);
  EXPECT_EQ(wcslen(s), 8u);
  EXPECT_EQ(wcsnlen(s, 3), 3u);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(WideString, TokenizesWithContext) {
  // A writable array, because the tokenizer ends tokens by writing terminators into it. Later
  // calls pass null and continue from context, and runs of delimiters produce no empty tokens.
  WCHAR text[] = u",,one, two,,three,";
  WCHAR* context = nullptr;
  std::vector<std::u16string> tokens;
  for (WCHAR* t = wcstok_s(text, u", ", &context); t != nullptr; t = wcstok_s(nullptr, u", ", &context)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"one", u"two", u"three"}));
  EXPECT_EQ(wcstok_s(nullptr, u",", &context), nullptr);
}

TEST(WideString, ParsesNumbersWithWindowsWidths) {
  struct Case {
    const WCHAR* text;
    int base;
    LONG value;
    // Units from the start of the text to the end pointer, leading spaces included. It is 0 when
    // no digits follow, as for a lone sign, and 1 for 0x, where just the 0 is a number. Digits
    // past the range are still consumed.
    size_t consumed;
    bool range;
  } cases[] = {
      {u"123", 10, 123, 3, false},         {u"  -42xyz", 10, -42, 5, false},      {u"0x1F", 0, 31, 4, false},
      {u"010", 0, 8, 3, false},            {u"ff", 16, 255, 2, false},            {u"abc", 10, 0, 0, false},
      {u"-", 10, 0, 0, false},             {u"0x", 16, 0, 1, false},              {u"+7", 10, 7, 2, false},
      {u"2147483647", 10, INT32_MAX, 10, false}, {u"2147483648", 10, INT32_MAX, 10, true},
      {u"-2147483648", 10, INT32_MIN, 11, false}, {u"-99999999999", 10, INT32_MIN, 12, true},
  };
  for (const Case& c : cases) {
    WCHAR* end = nullptr;
    // Cleared for each case, since a successful call leaves an earlier ERANGE in place.
    errno = 0;
    EXPECT_EQ(wcstol(c.text, &end, c.base), c.value) << Show(c.text);
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << Show(c.text);
    EXPECT_EQ(errno == ERANGE, c.range) << Show(c.text);
  }
  // The minus sign is accepted and the value wraps modulo 2^32, without counting as a range error.
  EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 4294967295u);
  errno = 0;
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 4294967295u);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(_wtoi(u"12abc"), 12);
  EXPECT_EQ(_wtol(u" -5"), -5);
  EXPECT_EQ(_wtoi64(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(_wtoi64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_DOUBLE_EQ(_wtof(u"3.5e2"), 350.0);
  WCHAR* end = nullptr;
  const WCHAR* number = u"-0.25秒";
  EXPECT_DOUBLE_EQ(wcstod(number, &end), -0.25);
  EXPECT_EQ(end, number + 5);
}

TEST(WideString, FormatsNumbers) {
  WCHAR w[72];
  char n[40];
  EXPECT_EQ(std::u16string(_itow(-123, w, 10)), u"-123");
  EXPECT_EQ(std::u16string(_itow(255, w, 16)), u"ff");
  // A minus sign is written just for base 10; in other bases the bits are taken as unsigned.
  EXPECT_EQ(std::u16string(_itow(-1, w, 16)), u"ffffffff");
  EXPECT_EQ(std::u16string(_itow(5, w, 2)), u"101");
  EXPECT_EQ(std::u16string(_ltow(INT32_MIN, w, 10)), u"-2147483648");
  EXPECT_EQ(std::u16string(_ultow(4294967295u, w, 10)), u"4294967295");
  EXPECT_EQ(std::u16string(_i64tow(INT64_MIN, w, 10)), u"-9223372036854775808");
  EXPECT_EQ(std::u16string(_i64tow(-1, w, 16)), u"ffffffffffffffff");
  EXPECT_EQ(std::u16string(_ui64tow(UINT64_MAX, w, 36)), u"3w5e11264sgsf");
  EXPECT_STREQ(_itoa(-77, n, 10), "-77");
}

TEST(WideString, BoundedCopiesReportAndEmptyOnError) {
  // Room for three characters and the terminator, so abc fits and abcd does not.
  WCHAR b[4];
  EXPECT_EQ(wcscpy_s(b, u"abc"), 0);
  EXPECT_EQ(std::u16string(b), u"abc");
  EXPECT_EQ(wcscpy_s(b, u"abcd"), ERANGE);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(wcscpy_s(b, 4, nullptr), EINVAL);

  EXPECT_EQ(wcsncpy_s(b, u"abcdef", 2), 0);
  EXPECT_EQ(std::u16string(b), u"ab");
  // Four characters and a terminator need five units, which is an error; _TRUNCATE below keeps the
  // three that fit and reports STRUNCATE.
  EXPECT_EQ(wcsncpy_s(b, u"abcdef", 4), ERANGE);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(wcsncpy_s(b, u"abcdef", _TRUNCATE), STRUNCATE);
  EXPECT_EQ(std::u16string(b), u"abc");

  wcscpy_s(b, u"ab");
  EXPECT_EQ(wcscat_s(b, u"c"), 0);
  EXPECT_EQ(std::u16string(b), u"abc");
  EXPECT_EQ(wcscat_s(b, u"d"), ERANGE);
  EXPECT_EQ(b[0], 0);

  WCHAR k[8];
  // The count of lstrcpynW includes the terminator, so 4 copies three characters.
  EXPECT_EQ(std::u16string(lstrcpynW(k, u"abcdef", 4)), u"abc");
  EXPECT_EQ(std::u16string(lstrcatW(lstrcpyW(k, u"ab"), u"cd")), u"abcd");
  WCHAR p[8] = u"xxxxxxx";
  EXPECT_EQ(std::u16string(wcsncpy(p, u"ab", 4)), u"ab");
  EXPECT_EQ(p[3], 0);  // padded with zeros up to the count
  EXPECT_EQ(p[4], u'x');
  // The terminator lands on p[4], replacing the x checked above.
  EXPECT_EQ(std::u16string(wcsncat(p, u"cdef", 2)), u"abcd");
}

TEST(WideString, DuplicatesAndCaseConversion) {
  // Case conversion works in place, so it needs a heap copy and not the literal; the copy is
  // released with free.
  WCHAR* copy = _wcsdup(u"Ünïcode Ｘ");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Show(_wcsupr(copy)), "ÜNÏCODE Ｘ");
  EXPECT_EQ(Show(_wcslwr(copy)), "ünïcode ｘ");
  std::free(copy);
  // ÷ sits among the Latin-1 small letters but has no capital, and the capital of ÿ lies outside
  // Latin-1, so subtracting 0x20 would be wrong for both.
  EXPECT_EQ(towupper(static_cast<WCHAR>(u'÷')), u'÷');
  EXPECT_EQ(towupper(static_cast<WCHAR>(u'ÿ')), u'Ÿ');
  char* narrow = _strdup("abc");
  EXPECT_STREQ(narrow, "abc");
  std::free(narrow);
}
