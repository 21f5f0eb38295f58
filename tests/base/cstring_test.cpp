/*
 * Checks the string class CString from mfc/cstring.h through its public members, and CStringA
 * briefly at the end. Most results go through Show and are compared as UTF-8 literals, which keeps
 * failures readable. Out-of-range arguments are part of the contract tested here: element access
 * throws, searches give -1, and slices and edits clamp to the text. Several tests change one
 * string step by step, so there each expected value depends on the lines before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/base.h"
#include "mfc/cstring.h"

namespace {
std::string Show(const CString& s) { return PelkoUtf16ToUtf8(s.GetString()); }
}  // namespace

TEST(CString, ConstructsFromWideNarrowAndCharacters) {
  EXPECT_EQ(Show(CString(u"日本語")), "日本語");
  EXPECT_EQ(Show(CString("\x93\xfa\x96\x7b" "abc")), "日本abc");  // narrow text is Shift_JIS
  EXPECT_EQ(Show(CString(u"abcdef", 3)), "abc");
  EXPECT_EQ(Show(CString(u'x', 3)), "xxx");
  // A null pointer of either width gives an empty string; the casts choose which constructor is
  // tested.
  EXPECT_TRUE(CString(static_cast<const WCHAR*>(nullptr)).IsEmpty());
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
  CString a(u"move me");
  CString b(std::move(a));
  EXPECT_EQ(Show(b), "move me");
  CString c;
  c = b;
  // Giving `c` new text after the copy must leave `b` alone, which the check on `b` below
  // confirms.
  c = "\x96\x7b";
  EXPECT_EQ(Show(c), "本");
  EXPECT_EQ(Show(b), "move me");
  EXPECT_EQ(wcslen(static_cast<LPCTSTR>(b)), 7u);
}

TEST(CString, ElementsAndBounds) {
  CString s(u"abc");
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.GetAt(1), u'b');
  EXPECT_EQ(s[2], u'c');
  s.SetAt(0, u'X');
  EXPECT_EQ(Show(s), "Xbc");
  // The index equal to the length is out of range too, so the terminator cannot be read as an
  // element.
  EXPECT_THROW(s.GetAt(3), std::out_of_range);
  EXPECT_THROW(s.SetAt(-1, u'a'), std::out_of_range);
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ConcatenatesAndCompares) {
  CString a(u"ab");
  CString b = a + u"cd" + u'e';
  EXPECT_EQ(Show(b), "abcde");
  // With a literal or a character on the left, the operators cannot be members of CString.
  EXPECT_EQ(Show(u"<" + b + CString(u">")), "<abcde>");
  EXPECT_EQ(Show(u'[' + a), "[ab");
  a += u"x";
  a += u'y';
  a += CString(u"z");
  a += "\x93\xfa";
  EXPECT_EQ(Show(a), "abxyz日");

  EXPECT_TRUE(CString(u"abc") == u"abc");
  EXPECT_TRUE(u"abc" == CString(u"abc"));
  EXPECT_TRUE(CString(u"abc") != CString(u"abd"));
  // B is 0x42 and a is 0x61, so capitals sort first. The case-blind comparison of "b" with "A"
  // below goes by the letters instead.
  EXPECT_TRUE(CString(u"B") < CString(u"a"));  // ordinal
  EXPECT_TRUE(CString(u"abc") >= u"abc");
  EXPECT_LT(CString(u"abc").Compare(u"abd"), 0);
  EXPECT_EQ(CString(u"ÄBC").CompareNoCase(u"äbc"), 0);
  EXPECT_GT(CString(u"b").CollateNoCase(u"A"), 0);

  // The map orders its keys with operator<, so "a" comes first although it was added second.
  std::map<CString, int> byName{{CString(u"b"), 2}, {CString(u"a"), 1}};
  EXPECT_EQ(Show(byName.begin()->first), "a");
}

TEST(CString, Searches) {
  // By index: a 0, dots at 1, 3 and 6, b 2, 日 4, 本 5, c 7. Searching for "b." from 3 starts beyond
  // the b and gives -1. A start of -1 or 99 is not clamped but finds nothing. FindOneOf gives the
  // earliest hit of the set, so 本 at 5 wins over c at 7.
  const CString s(u"a.b.日本.c");
  struct Case {
    int actual;
    int expected;
  } cases[] = {
      {s.Find(u'.'), 1},         {s.Find(u'.', 2), 3},      {s.Find(u'.', 99), -1}, {s.Find(u'.', -1), -1},
      {s.Find(u"日本"), 4},      {s.Find(u"b.", 3), -1},    {s.Find(u""), 0},       {s.Find(u"", 8), 8},
      {s.Find(u"", 9), -1},      {s.ReverseFind(u'.'), 6},  {s.ReverseFind(u'z'), -1},
      {s.FindOneOf(u"本c"), 5},  {s.FindOneOf(u"xyz"), -1}, {s.FindOneOf(u""), -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(CString, SlicesClampToTheString) {
  // Each digit equals its own index, so the expected slices can be read off directly. Mid(-2, 3)
  // moves the start to 0 but keeps the full count, giving "012" and not "0". Negative counts give
  // an empty string.
  const CString s(u"0123456789");
  struct Case {
    CString actual;
    const char* expected;
  } cases[] = {
      {s.Mid(3), "3456789"},  {s.Mid(3, 2), "34"},     {s.Mid(8, 5), "89"},     {s.Mid(-2, 3), "012"},
      {s.Mid(20), ""},        {s.Mid(2, -1), ""},      {s.Left(3), "012"},      {s.Left(20), "0123456789"},
      {s.Left(-1), ""},       {s.Right(2), "89"},      {s.Right(20), "0123456789"}, {s.Right(0), ""},
      {CString(u"123abc").SpanIncluding(u"0123456789"), "123"},
      {CString(u"abc;def").SpanExcluding(u";,"), "abc"}, {CString(u"abc").SpanExcluding(u";"), "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.actual), c.expected);
}

TEST(CString, Tokenizes) {
  const CString s(u";;one;two,,three;");
  std::vector<std::string> tokens;
  int pos = 0;
  // `pos` carries the place from call to call and turns -1 only when no token is left, so the loop
  // tests it and not the text. Runs of delimiters count as one, which is why no empty tokens
  // appear.
  for (CString t = s.Tokenize(u";,", pos); pos != -1; t = s.Tokenize(u";,", pos)) tokens.push_back(Show(t));
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));

  // No delimiters: the rest of the text once, then the end.
  pos = 2;
  EXPECT_EQ(Show(s.Tokenize(u"", pos)), "one;two,,three;");
  s.Tokenize(u"", pos);
  EXPECT_EQ(pos, -1);
}

TEST(CString, CaseReverseAndTrim) {
  CString s(u"Abc Ä Ｑ");
  // MakeUpper changes `s` itself, so the lower-casing below starts from the capitals.
  EXPECT_EQ(Show(s.MakeUpper()), "ABC Ä Ｑ");
  EXPECT_EQ(Show(s.MakeLower()), "abc ä ｑ");
  CString r(u"ab\U0001F600c");
  // The emoji's surrogate pair keeps its inner order; reversing unit by unit would leave two
  // unpaired halves.
  EXPECT_EQ(Show(r.MakeReverse()), "c\U0001F600ba");

  // With no argument, trimming also takes the ideographic space U+3000. A string argument is a set
  // of characters, not a phrase: "=-" strips the "-=" in front as well.
  struct Case {
    CString actual;
    const char* expected;
  } cases[] = {
      {CString(u" \t日本\u3000\r\n").Trim(), "日本"},
      {CString(u"  x  ").TrimLeft(), "x  "},
      {CString(u"  x  ").TrimRight(), "  x"},
      {CString(u"xxaxx").Trim(u'x'), "a"},
      {CString(u"xxaxx").TrimLeft(u'x'), "axx"},
      {CString(u"-=a=-").Trim(u"=-"), "a"},
      {CString(u"-=a=-").TrimRight(u"=-"), "-=a"},
      {CString(u"    ").Trim(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.actual), c.expected);
}

TEST(CString, Edits) {
  CString s(u"a-b-c");
  EXPECT_EQ(s.Replace(u'-', u'+'), 2);
  EXPECT_EQ(Show(s), "a+b+c");
  EXPECT_EQ(s.Replace(u"+", u"<>"), 2);
  EXPECT_EQ(Show(s), "a<>b<>c");
  // A null replacement deletes the matches, and the result still counts them.
  EXPECT_EQ(s.Replace(u"<>", nullptr), 2);
  EXPECT_EQ(Show(s), "abc");
  EXPECT_EQ(s.Replace(u"", u"x"), 0);
  CString overlap(u"aaaa");
  // Replaced text is not searched again; otherwise "aaaa" would shrink to a single "a".
  EXPECT_EQ(overlap.Replace(u"aa", u"a"), 2);  // left to right, without overlaps
  EXPECT_EQ(Show(overlap), "aa");

  CString t(u"banana");
  EXPECT_EQ(t.Remove(u'a'), 3);
  EXPECT_EQ(Show(t), "bnn");
  // Insert and Delete return the new length. From "bnn" the inserts give 3 + 1 = 4, then 9 with
  // "<end>" put at the end because 99 is clamped, then 10 with "^" put at the front because -5
  // becomes 0.
  EXPECT_EQ(t.Insert(1, u'X'), 4);
  EXPECT_EQ(t.Insert(99, u"<end>"), 9);
  EXPECT_EQ(t.Insert(-5, u"^"), 10);
  EXPECT_EQ(Show(t), "^bXnn<end>");
  // The count defaults to 1. Delete(4, 99) then stops at the end of the text, and a start beyond
  // the end changes nothing.
  EXPECT_EQ(t.Delete(0), 9);
  EXPECT_EQ(t.Delete(4, 99), 4);
  EXPECT_EQ(t.Delete(99, 1), 4);
  EXPECT_EQ(Show(t), "bXnn");
}

TEST(CString, FormatsWithThePrintfRules) {
  CString s;
  // By the Microsoft rules a wide format takes %s as wide text and %S as narrow text, the reverse
  // of a narrow format.
  s.Format(u"%s=%d (%S) %.2f", u"音量", 42, "\x93\xfa", 0.5);
  EXPECT_EQ(Show(s), "音量=42 (日) 0.50");
  // A CString argument is taken as its text, as MFC's Format does.
  const CString name(u"チャンネル");
  s.Format(u"[%s] %s", name, CString(u"x"));
  EXPECT_EQ(Show(s), "[チャンネル] x");
  // %I64d is Microsoft's form for a 64-bit integer, so the argument must be a long long.
  s.AppendFormat(u"%04X|%I64d", 0xbeef, -5ll);
  EXPECT_EQ(Show(s), "[チャンネル] xBEEF|-5");

  // Longer than any internal buffer: formatted in full.
  const std::u16string longText(5000, u'z');
  s.Format(u"<%s>", longText.c_str());
  // 5000 characters and the two brackets; the append below adds 5000 more for 10002.
  EXPECT_EQ(s.GetLength(), 5002);
  EXPECT_EQ(s.Right(2), u"z>");
  s.AppendFormat(u"%s", longText.c_str());
  EXPECT_EQ(s.GetLength(), 10002);

  // An unknown conversion throws instead of being printed as it stands.
  EXPECT_THROW(s.Format(u"%y"), std::invalid_argument);
}

TEST(CString, BuffersSetTheLength) {
  CString s(u"abc");
  WCHAR* p = s.GetBuffer(10);
  // GetBuffer(10) leaves room for 10 characters and the terminator, so the copy is told 11.
  wcscpy_s(p, 11, u"0123456789");
  // Without an argument the new length is found by looking for the terminator, so the buffer must
  // hold one.
  s.ReleaseBuffer();
  EXPECT_EQ(Show(s), "0123456789");
  p = s.GetBuffer(4);  // never shorter than the text
  p[2] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(Show(s), "01");
  // The length is 3 at once, before any release, and the caller fills in the new unit.
  p = s.GetBufferSetLength(3);
  p[2] = u'!';
  EXPECT_EQ(s.GetLength(), 3);
  // An explicit length is taken as given, which cuts off the "!" just written.
  s.ReleaseBuffer(2);
  EXPECT_EQ(Show(s), "01");
  // Only the capacity grows; text and length stay the same.
  s.Preallocate(100);
  EXPECT_GE(s.GetAllocLength(), 100);
  EXPECT_EQ(Show(s), "01");
  EXPECT_EQ(s.LockBuffer(), s.GetString());
  s.UnlockBuffer();
  s.Truncate(1);
  EXPECT_EQ(Show(s), "0");
}

TEST(CStringA, HoldsNarrowText) {
  CStringA a("abc");
  EXPECT_EQ(a.GetLength(), 3);
  EXPECT_STREQ(static_cast<const char*>(a), "abc");
  char* p = a.GetBuffer(8);
  // Seven characters and the terminator; ReleaseBuffer then counts the 7.
  std::strcpy(p, "abcdefg");
  a.ReleaseBuffer();
  EXPECT_EQ(a.GetLength(), 7);
  // Going from wide to narrow encodes as Shift_JIS, two bytes for each of these characters.
  EXPECT_STREQ(CStringA(CString(u"日本")).GetString(), "\x93\xfa\x96\x7b");
  CString w;
  w.Format(u"%S|%s", CStringA("\x93\xfa"), CString(u"x"));  // a CStringA argument is narrow text
  EXPECT_EQ(Show(w), "日|x");
}
