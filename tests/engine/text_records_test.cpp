// The engine's small records and texts: the overlay style's defaults and
// the URL test of opened paths, which reads outside input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseVideoPlayer.h"
#include "OsdStyle.h"
#include "base/base.h"

namespace {

std::string Show(const CString& s) { return PelkoUtf16ToUtf8(std::u16string(static_cast<const WCHAR*>(s))); }

struct UrlRow {
  std::u16string path;
  bool isUrl;
  std::u16string lastPart;
  int line;
};
#define URL_ROW(...) UrlRow{__VA_ARGS__, __LINE__}

}  // namespace

TEST(OsdStyle, DefaultRecordDrawsCentredSilverSixteenPixelGothicWithLineBreaks) {
  OsdStyle style;
  EXPECT_EQ(style.hide, 0);
  EXPECT_EQ(style.bold, 0);
  EXPECT_EQ(style.color, 0xC0C0C0u);
  EXPECT_EQ(style.fontSize, 16);
  EXPECT_EQ(style.align, 1);
  EXPECT_EQ(style.newlineBreaks, 1);
  EXPECT_EQ(style.aliasing, 2);
  EXPECT_EQ(std::u16string(style.faceName), u"MS PGothic");
  // The two fields every sender sets are still defined before that.
  EXPECT_EQ(style.outlineColor, 0u);
  EXPECT_EQ(style.charSpacing, 0);
  // Copied whole: the copy owns its face text.
  OsdStyle copy = style;
  style.faceName[0] = u'X';
  EXPECT_EQ(std::u16string(copy.faceName), u"MS PGothic");
}

TEST(ParseURL, SchemesOfThreeLettersOrMoreAreAddressesWithTheirLastPart) {
  const std::u16string longPart(1000, u'a');
  const UrlRow rows[] = {
      URL_ROW(u"http://example.jp/live/stream.ts", true, u"stream.ts"),
      URL_ROW(u"mms://host/clip", true, u"clip"),
      URL_ROW(u"rtsp://host", true, u"host"),
      URL_ROW(u"C:\\Videos\\record.ts", false, u""),
      URL_ROW(u"C:/Videos/record.ts", false, u""),
      URL_ROW(u"ab://host/name", false, u""),       // two letters
      URL_ROW(u"my.app://host/name", false, u""),   // a dot: a file name
      URL_ROW(u"\\home\\user\\record.ts", false, u""),
      URL_ROW(u"record.ts", false, u""),
      URL_ROW(u"", false, u""),
      URL_ROW(u"http:", false, u""),
      URL_ROW(u"http:///", false, u""),
      // Eleven parts: the tenth is the last one kept.
      URL_ROW(u"http://1/2/3/4/5/6/7/8/9/10", true, u"9"),
      // Parts longer than 259 characters are cut, not copied whole.
      URL_ROW(u"http://host/" + longPart, true, longPart.substr(0, 259)),
      URL_ROW(u"http" + longPart + u"://host/x", true, u"x"),
  };
  for (const UrlRow& r : rows) {
    CString last = u"unchanged";
    const bool isUrl = CBaseVideoPlayer::ParseURL(CString(r.path.c_str()), last);
    EXPECT_EQ(isUrl, r.isUrl) << "row at line " << r.line;
    const std::string expected = r.isUrl ? PelkoUtf16ToUtf8(r.lastPart) : "unchanged";
    EXPECT_EQ(Show(last), expected) << "row at line " << r.line;
  }
}
