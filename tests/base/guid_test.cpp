/*
 * Converts one GUID from its braced text to the structure and back, and checks that near misses,
 * such as a digit too few or a missing hyphen, are refused.
 */
#include <gtest/gtest.h>

#include "base/base.h"

TEST(Guid, ParsesAndFormatsTheRegistryForm) {
  GUID g{};
  ASSERT_TRUE(PelkoParseGuid(u"{E846201A-5A69-4622-8F49-C6582B89C744}", &g));
  EXPECT_EQ(g.Data1, 0xE846201Au);
  EXPECT_EQ(g.Data2, 0x5A69);
  EXPECT_EQ(g.Data3, 0x4622);
  EXPECT_EQ(g.Data4[0], 0x8F);
  EXPECT_EQ(g.Data4[7], 0x44);
  WCHAR text[39];
  // 39 is the 38 characters of the text (32 digits, four hyphens, two braces) plus the terminator,
  // which the returned count includes.
  ASSERT_EQ(PelkoFormatGuid(g, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{E846201A-5A69-4622-8F49-C6582B89C744}");
}

TEST(Guid, RejectsMalformedText) {
  GUID g{};
  for (const char16_t* bad : {u"", u"{E846201A-5A69-4622-8F49-C6582B89C74}", u"E846201A-5A69-4622-8F49-C6582B89C744",
                              u"{E846201A-5A69-4622-8F49-C6582B89C744}x", u"{E846201A-5A69-4622-8F49C6582B89C744}",
                              u"{G846201A-5A69-4622-8F49-C6582B89C744}"}) {
    EXPECT_FALSE(PelkoParseGuid(bad, &g)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
}
