// Small codings the streams and truth files rest on, against values known from outside.
#include <gtest/gtest.h>

#include "arib_text.h"
#include "bytes.h"
#include "jst_time.h"
#include "truth_file.h"

TEST(Coding, MjdAndBcdOfKnownDates) {
  struct Case {
    const char* time;
    const char* hex;
  };
  // 0xC079 is 1993-10-13 (the example of ETSI EN 300 468 Annex C); MJD 51544 (0xC958) is
  // 2000-01-01, and 9222 days later (0xED5E) comes 2025-04-01.
  for (const Case& c : {Case{"1993-10-13T12:45:00", "c079124500"}, Case{"2000-01-01T00:00:00", "c958000000"},
                        Case{"2025-04-01T23:59:59", "ed5e235959"}}) {
    EXPECT_EQ(broadcast::HexString(broadcast::MjdBcd(broadcast::ParseJst(c.time))), c.hex) << c.time;
  }
  EXPECT_EQ(broadcast::HexString(broadcast::BcdDuration(3600 + 23 * 60 + 45)), "012345");
  EXPECT_EQ(broadcast::FormatJst(broadcast::ParseJst("2024-02-29T23:59:59") + 1), "2024-03-01 00:00:00");
  EXPECT_THROW(broadcast::ParseJst("2025-13-01T00:00:00"), std::invalid_argument);
}

TEST(Coding, AribTextInTheReceiversInitialState) {
  // Kanji as GL pairs without a designation, letters through LS1 and back with LS0, hiragana in GR.
  broadcast::AribText t;
  t.Alnum("TV").Kanji("東京").Hiragana("あ").DesignatedAlnum("7");
  EXPECT_EQ(broadcast::HexString(t.bytes()), "0e54560f456c357ea21b284a371b2442");
  EXPECT_EQ(t.decoded(), "TV東京あ7");
  EXPECT_THROW(broadcast::AribText().Kanji("\xF0\x9F\x98\x80"), std::invalid_argument);  // outside JIS X 0208
  EXPECT_THROW(broadcast::AribText().Alnum("A B"), std::invalid_argument);              // spaces are dropped by receivers
}

TEST(Coding, TruthFilesKeepLineBreaksAndBackslashes) {
  broadcast::TruthFile t;
  t.Set("caption.0.text", "一行目\n二行目 \\ 終わり");
  t.Set("plain", "x=y");
  t.SetHex("pid", 0x1FC8);
  const std::string text = t.Serialize();
  EXPECT_EQ(text, "caption.0.text=一行目\\n二行目 \\\\ 終わり\nplain=x=y\npid=0x1fc8\n");
  broadcast::TruthFile back = broadcast::TruthFile::Parse(text);
  EXPECT_EQ(back.Get("caption.0.text"), "一行目\n二行目 \\ 終わり");
  EXPECT_EQ(back.Get("plain"), "x=y");
  EXPECT_EQ(back.Get("missing"), "");
}
