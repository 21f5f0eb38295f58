/*
 * Checks swscanf by its return value and by what it stores. The cases go from whole dates and
 * times through sizes, widths and scan sets to input that stops matching, where earlier fields
 * keep their values and later ones stay untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/base.h"

TEST(Scanf, ReadsTheFormatsTheSystemUses) {
  int h = 0, m = 0, s = 0, ms = 0;
  EXPECT_EQ(swscanf(u"12:34:56.789", u"%d:%d:%d.%d", &h, &m, &s, &ms), 4);
  EXPECT_EQ((std::vector<int>{h, m, s, ms}), (std::vector<int>{12, 34, 56, 789}));

  int y = 0, mo = 0, d = 0;
  EXPECT_EQ(swscanf(u"2026/12/14 16:30:05", u"%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &m, &s), 6);
  EXPECT_EQ((std::vector<int>{y, mo, d, h, m, s}), (std::vector<int>{2026, 12, 14, 16, 30, 5}));

  float f = 0;
  WCHAR unit[8] = {};
  EXPECT_EQ(swscanf(u"-2.5dB", u"%f%s", &f, unit), 2);
  EXPECT_FLOAT_EQ(f, -2.5f);
  EXPECT_EQ(std::u16string(unit), u"dB");

  unsigned x = 0;
  // In a scan format 08 is simply a width of eight, not a padding flag.
  EXPECT_EQ(swscanf(u"00ABcdef", u"%08x", &x), 1);
  EXPECT_EQ(x, 0x00ABCDEFu);
}

TEST(Scanf, SizesWidthsAndTexts) {
  LONG l = 0;
  long long big = 0;
  short sh = 0;
  double dbl = 0;
  // 65535 does not fit a short and is stored as its low 16 bits, -1.
  EXPECT_EQ(swscanf(u"-7 9223372036854775807 65535 1e3", u"%ld %I64d %hd %lf", &l, &big, &sh, &dbl), 4);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(big, INT64_MAX);
  EXPECT_EQ(sh, -1);
  EXPECT_DOUBLE_EQ(dbl, 1000.0);

  int a = 0, i = 0, consumed = 0;
  // %2d takes 12, %*d discards 345, and %i reads the 0x prefix as hexadecimal; %n then reports 5 +
  // 1 + 4 = 10 units.
  EXPECT_EQ(swscanf(u"12345 0x1f", u"%2d%*d %i%n", &a, &i, &consumed), 2);  // %* and %n store but do not count
  EXPECT_EQ(a, 12);
  EXPECT_EQ(i, 31);
  EXPECT_EQ(consumed, 10);

  WCHAR name[16] = {};
  char narrow[16] = {};
  WCHAR rest[16] = {};
  EXPECT_EQ(swscanf(u"日本 テレビ,NHK", u"%s %[^,],%S", name, rest, narrow), 3);
  EXPECT_EQ(std::u16string(name), u"日本");
  EXPECT_EQ(std::u16string(rest), u"テレビ");
  EXPECT_STREQ(narrow, "NHK");
  EXPECT_EQ(swscanf(u"日本", u"%S", narrow), 1);
  EXPECT_STREQ(narrow, "\x93\xfa\x96\x7b");  // narrow text is stored in the ANSI code page

  WCHAR two[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(swscanf(u" xyz", u"%2c", two), 1);  // %c skips no space and stores no terminator
  EXPECT_EQ(std::u16string(two, 4), u" x##");
}

TEST(Scanf, FailuresReturnTheFieldsStoredSoFar) {
  int a = -1, b = -1;
  EXPECT_EQ(swscanf(u"", u"%d", &a), EOF);
  EXPECT_EQ(swscanf(u"   ", u"%d", &a), EOF);
  // Text that does not match gives 0, while input that ends before the first conversion gives EOF.
  EXPECT_EQ(swscanf(u"abc", u"%d", &a), 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(swscanf(u"5:x", u"%d:%d", &a, &b), 1);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -1);
  // Once a field is stored, running out of input returns the count and not EOF.
  EXPECT_EQ(swscanf(u"5", u"%d:%d", &a, &b), 1);
  EXPECT_EQ(swscanf(u"5;6", u"%d:%d", &a, &b), 1);
  EXPECT_EQ(swscanf(u"-", u"%d", &a), 0);
}
