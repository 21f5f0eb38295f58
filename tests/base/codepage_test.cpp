/*
 * Checks the Win32 code page and character functions from base/base.h against fixed byte strings
 * and their UTF-16 text. ToWide and ToBytes make the usual pair of calls, one for the size and one
 * to convert, and turn a failed sizing call into "<failed>". Wide text is mostly compared as UTF-8
 * through Show, which keeps failure messages readable. The last error is cleared before each call
 * that should fail, so a code left by an earlier call cannot satisfy the check. The ANSI code page
 * depends on PELKO_ACP, which one test changes and then removes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/base.h"

namespace {

std::string Show(const std::u16string& s) { return PelkoUtf16ToUtf8(s); }

std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  // The length is passed explicitly, so the result has no terminator. Empty input would give
  // "<failed>", since a length of 0 is refused.
  const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n == 0) return u"<failed>";
  std::u16string out(static_cast<size_t>(n), u'\0');
  // The converting call must return the same count as the sizing call.
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

// For CP_UTF8 leave `usedDefault` null: a non-null pointer makes the call fail, as a later test
// checks.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, const char* defaultChar = nullptr) {
  const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
  if (n == 0) return "<failed>";
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar, usedDefault), n);
  return out;
}

}  // namespace

TEST(CodePage, RoundTripsEachCodePage) {
  struct Case {
    UINT cp;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {932, "\x93\xfa\x96\x7b\x8c\xea\xb1 a\\~", u"日本語ｱ a\\~"},
      // Microsoft's table: full-width tilde and reverse solidus, NEC circled digits.
      {932, "\x81\x60\x81\x5f\x87\x40", u"～＼①"},
      {20932, "\xc6\xfc\xcb\xdc!", u"日本!"},
      // One JIS X 0213 code is two Unicode characters; 0x5C is the yen sign.
      {CP_SHIFT_JISX0213, "\x82\xf5\x5c", u"か\u309a¥"},
      {CP_UTF8, "\xe6\x97\xa5\xf0\x9f\x98\x80", u"日\U0001F600"},
      {CP_ACP, "\x93\xfa", u"日"},
      {CP_THREAD_ACP, "\x96\x7b", u"本"},
  };
  // Each row runs in both directions, so its text must map back to the very same bytes. The CP_ACP
  // and CP_THREAD_ACP rows hold Shift_JIS bytes and so count on the default page, 932.
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ToWide(c.cp, c.bytes)), Show(c.text)) << "code page " << c.cp;
    EXPECT_EQ(ToBytes(c.cp, c.text), c.bytes) << "code page " << c.cp;
  }
}

TEST(CodePage, MinusOneLengthIncludesTheTerminator) {
  WCHAR wide[8];
  // Two bytes for 日, one for a and one terminator make 3 UTF-16 units, and 4 bytes on the way
  // back. The literal is split because the hex escape would otherwise take in the "a" as a further
  // digit.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xfa" "a", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xfa" "a", -1, wide, 8), 3);
  EXPECT_EQ(std::u16string(wide), u"日a");
  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日a", -1, bytes, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(bytes, "\x93\xfa" "a");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, bytes, 8, nullptr, nullptr), 4);
  EXPECT_STREQ(bytes, "abc");
}

TEST(CodePage, ShortBufferFailsWithInsufficientBuffer) {
  WCHAR wide[2];
  char bytes[3];
  for (int i = 0; i < 2; ++i) {
    // Both texts need 4 units with the terminator, against room for 2: one from single bytes, the
    // other from double-byte characters.
    const char* text = i == 0 ? "abc" : "\x93\xfa\x96\x7b\x8c\xea";
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, text, -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }
  SetLastError(0);
  // The two characters need 4 bytes, so a buffer of 3 would split the second; the call fails
  // instead.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", 2, bytes, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// In 932 the replacement is U+30FB. A bad trail byte is not swallowed with its lead: after 0x81
// the 0x20 is read again as a space.
TEST(CodePage, InvalidBytesBecomeTheDefaultCharacterOrFail) {
  // A lead byte with a bad trail, and a lead byte cut off at the end.
  EXPECT_EQ(Show(ToWide(932, "a\x81\x20" "b")), Show(u"a\u30fb b"));
  EXPECT_EQ(Show(ToWide(932, "a\x93")), Show(u"a\u30fb"));
  // UTF-8: one U+FFFD for each broken sequence; an encoded surrogate is no sequence at all.
  EXPECT_EQ(Show(ToWide(CP_UTF8, "a\xff\xe6\x97")), Show(u"a\ufffd\ufffd"));
  // F0 9F 98 is a good start cut short by "b", so three bytes give one U+FFFD. C0 and AF can never
  // start a sequence and give one each.
  EXPECT_EQ(Show(ToWide(CP_UTF8, "\xf0\x9f\x98" "b\xc0\xaf")), Show(u"\ufffd" u"b\ufffd\ufffd"));
  // After ED only 80 to 9F may follow, so A0 breaks the sequence at once and each of the three
  // bytes is replaced on its own.
  EXPECT_EQ(Show(ToWide(CP_UTF8, "\xed\xa0\x80")), Show(u"\ufffd\ufffd\ufffd"));
  for (UINT cp : {932u, 20932u, static_cast<UINT>(CP_UTF8)}) {
    SetLastError(0);
    // With this flag even the sizing call fails, so a caller learns of bad input before
    // allocating.
    EXPECT_EQ(MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, "a\xff", 2, nullptr, 0), 0) << cp;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << cp;
  }
}

TEST(CodePage, UnmappableCharactersUseTheDefaultCharacter) {
  BOOL used = FALSE;
  // The emoji is two UTF-16 units but one character, so it gives one "?", not two.
  EXPECT_EQ(ToBytes(932, u"a\u00e9\U0001F600b", &used), "a??b");
  EXPECT_TRUE(used);
  // `used` is still TRUE from the call above; the function itself must set it back to FALSE.
  EXPECT_EQ(ToBytes(932, u"ab", &used), "ab");
  EXPECT_FALSE(used);
  EXPECT_EQ(ToBytes(932, u"\u00e9", &used, "*"), "*");
  // UTF-8 has no default character; unpaired surrogates become U+FFFD unless refused.
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(1, static_cast<char16_t>(0xD800))), "\xef\xbf\xbd");
  char bytes[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xDC00", 1, bytes, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  SetLastError(0);
  // Plain "a" needs no replacement: the non-null pointer alone makes the UTF-8 call fail.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, BadArgumentsFailWithInvalidParameter) {
  WCHAR wide[4];
  struct Case {
    UINT cp;
    const char* text;
    int length;
    WCHAR* out;
    int capacity;
  } cases[] = {
      {932, nullptr, -1, wide, 4}, {932, "a", 0, wide, 4},   {932, "a", -2, wide, 4},
      {932, "a", 1, nullptr, 4},   {12345, "a", 1, wide, 4}, {CP_UTF7, "a", 1, wide, 4},
  };
  // The rows are null text, zero length, a negative length other than -1, a null buffer with a
  // non-zero capacity, an unknown page, and UTF-7, which is refused here.
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, 0, c.text, c.length, c.out, c.capacity), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(CP_SHIFT_JISX0213));
}

TEST(CodePage, AnsiCodePageIs932UnlessTheSettingNamesAnother) {
  ASSERT_EQ(unsetenv("PELKO_ACP"), 0);
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  ASSERT_EQ(setenv("PELKO_ACP", "65001", 1), 0);
  EXPECT_EQ(GetACP(), 65001u);
  EXPECT_EQ(Show(ToWide(CP_ACP, "\xe6\x97\xa5")), "日");
  // The lead-byte test follows the active page: 0x93 is a lead byte in 932 but not once the
  // setting names UTF-8.
  EXPECT_FALSE(IsDBCSLeadByte(0x93));
  // The setting takes effect without a restart, so every change must show in the next GetACP.
  // Non-numeric text, an unknown page, 0 and a number with a trailing letter all fall back to 932.
  for (const char* bad : {"", "abc", "12345", "0", "932x"}) {
    ASSERT_EQ(setenv("PELKO_ACP", bad, 1), 0);
    EXPECT_EQ(GetACP(), 932u) << bad;
  }
  ASSERT_EQ(unsetenv("PELKO_ACP"), 0);
}

TEST(CodePage, LeadBytes) {
  // Shift_JIS lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC; these are both outer ends
  // and one value between.
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByte(0x93));
  EXPECT_TRUE(IsDBCSLeadByte(0xFC));
  EXPECT_FALSE(IsDBCSLeadByte(0x41));
  EXPECT_FALSE(IsDBCSLeadByte(0xB1));  // half-width katakana are single bytes
  EXPECT_FALSE(IsDBCSLeadByte(0xA0));
  EXPECT_TRUE(IsDBCSLeadByteEx(20932, 0xC6));
  // 0xE6 starts a three-byte UTF-8 sequence, but lead bytes in this sense exist only in
  // double-byte pages.
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xE6));
}

TEST(CodePage, CharacterHelpers) {
  // The units are a at 0, the surrogate pair at 1 and 2, b at 3 and the terminator at 4, so a step
  // across the emoji moves by two either way.
  const char16_t text[] = u"a\U0001F600b";
  EXPECT_EQ(CharNextW(text), text + 1);
  EXPECT_EQ(CharNextW(text + 1), text + 3);
  EXPECT_EQ(CharNextW(text + 4), text + 4);  // stays on the terminator
  EXPECT_EQ(CharPrevW(text, text + 3), text + 1);
  EXPECT_EQ(CharPrevW(text, text), text);

  // A writable array, since the text is changed in place and the same pointer comes back. Accented
  // and full-width letters change case; the underscore and the full-width digit stay.
  WCHAR word[] = u"Abc_é１ｚ";
  EXPECT_EQ(CharUpperW(word), word);
  EXPECT_EQ(Show(word), "ABC_É１Ｚ");
  EXPECT_EQ(Show(CharLowerW(word)), "abc_é１ｚ");
  // A pointer value below 0x10000 is a single character.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(u'q')))),
            static_cast<uintptr_t>(u'Q'));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(u'Ä')))),
            static_cast<uintptr_t>(u'ä'));
}
