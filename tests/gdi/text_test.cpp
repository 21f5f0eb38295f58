// Fonts and text: face resolution, height conventions, Japanese text drawn
// into a DIB, measuring, DrawText layout and memory fonts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"

namespace {

HFONT Gothic(int height, int weight = FW_NORMAL, DWORD quality = ANTIALIASED_QUALITY) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH, u"MS PGothic");
}

// Pixels whose colour differs from the background within a rectangle.
int Inked(const Canvas& c, uint32_t background, RECT r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if ((c.At(x, y) & 0xFFFFFF) != background) ++n;
  return n;
}

TEST(Fonts, HeightConventionsAndMetrics) {
  Canvas c(4, 4);
  HFONT cell = Gothic(16), em = Gothic(-16);
  TEXTMETRICW m{};
  HGDIOBJ old = SelectObject(c.dc(), cell);
  ASSERT_TRUE(GetTextMetricsW(c.dc(), &m));
  EXPECT_NEAR(m.tmHeight, 16, 1);  // positive: the cell height
  EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
  const LONG cellHeight = m.tmHeight;
  SelectObject(c.dc(), em);
  ASSERT_TRUE(GetTextMetricsW(c.dc(), &m));
  EXPECT_GT(m.tmHeight, cellHeight);  // negative: the em size, cell taller
  EXPECT_EQ(m.tmHeight - m.tmInternalLeading, 16);
  WCHAR face[LF_FACESIZE];
  EXPECT_GT(GetTextFaceW(c.dc(), LF_FACESIZE, face), 0);
  EXPECT_EQ(std::u16string(face), u"MS PGothic");
  LOGFONTW log{};
  ASSERT_EQ(GetObjectW(em, sizeof(log), &log), static_cast<int>(sizeof(log)));
  EXPECT_EQ(log.lfHeight, -16);
  SelectObject(c.dc(), old);
  DeleteObject(cell);
  DeleteObject(em);
}

TEST(Text, JapaneseTextIsDrawnInTheTextColourWithAlphaCleared) {
  Canvas c(120, 24);
  c.Fill(0xFF000000);
  HFONT font = Gothic(-16);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetTextColor(c.dc(), RGB(255, 255, 255));
  SetBkMode(c.dc(), TRANSPARENT);
  ASSERT_TRUE(TextOutW(c.dc(), 2, 2, u"字幕テスト", 5));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(c.dc(), u"字幕テスト", 5, &size));
  SIZE kanji{};
  GetTextExtentPoint32W(c.dc(), u"字幕", 2, &kanji);
  EXPECT_NEAR(kanji.cx, 32, 1);  // kanji are one em wide even in the proportional face
  EXPECT_GT(size.cx, kanji.cx);
  // Ink only inside the text's cells; touched pixels have alpha 0.
  EXPECT_GT(Inked(c, 0, RECT{2, 2, 2 + size.cx, 2 + size.cy}), 100);
  EXPECT_EQ(Inked(c, 0, RECT{2 + size.cx + 2, 0, 120, 24}), 0);
  int cleared = 0, untouchedOpaque = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x) {
      if ((c.At(x, y) & 0xFFFFFF) != 0) cleared += (c.At(x, y) >> 24) == 0;
      else untouchedOpaque += (c.At(x, y) >> 24) == 0xFF;
    }
  EXPECT_GT(cleared, 100);
  EXPECT_GT(untouchedOpaque, 1000);

  // Character extra widens measuring and drawing alike.
  SetTextCharacterExtra(c.dc(), 3);
  SIZE wider{};
  GetTextExtentPoint32W(c.dc(), u"字幕テスト", 5, &wider);
  EXPECT_EQ(wider.cx, size.cx + 15);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Text, OpaqueBackgroundAlignmentAndNonAntialiasedText) {
  Canvas c(60, 20);
  c.Fill(0);
  HFONT font = Gothic(-12, FW_BOLD, NONANTIALIASED_QUALITY);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetTextColor(c.dc(), RGB(255, 0, 0));
  SetBkColor(c.dc(), RGB(0, 0, 255));
  SetTextAlign(c.dc(), TA_RIGHT | TA_TOP);
  ASSERT_TRUE(TextOutW(c.dc(), 60, 0, u"AB", 2));
  SIZE size{};
  GetTextExtentPoint32W(c.dc(), u"AB", 2, &size);
  EXPECT_EQ(c.At(60 - size.cx, 0), 0x000000FFu);  // background cell starts at x - width
  EXPECT_EQ(c.At(60 - size.cx - 1, 0), 0u);
  // Without anti-aliasing only the two colours appear.
  for (int y = 0; y < size.cy; ++y)
    for (int x = 60 - size.cx; x < 60; ++x) {
      const uint32_t v = c.At(x, y);
      EXPECT_TRUE(v == 0x00FF0000u || v == 0x000000FFu) << x << "," << y << " " << std::hex << v;
    }
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(DrawText, CalcRectWordBreakEllipsisAndCentring) {
  Canvas c(200, 100);
  c.Fill(0x00FFFFFF);
  HFONT font = Gothic(-12);
  HGDIOBJ old = SelectObject(c.dc(), font);
  TEXTMETRICW m{};
  GetTextMetricsW(c.dc(), &m);

  RECT r{0, 0, 200, 0};
  EXPECT_EQ(DrawTextW(c.dc(), u"one\ntwo", -1, &r, DT_CALCRECT | DT_NOPREFIX), 2 * m.tmHeight);
  EXPECT_EQ(r.bottom, 2 * m.tmHeight);
  SIZE one{};
  GetTextExtentPoint32W(c.dc(), u"one", 3, &one);
  EXPECT_EQ(r.right, one.cx);

  // Japanese text without blanks breaks between characters, never before "。".
  RECT narrow{0, 0, 12 * 4, 0};
  const int lines = DrawTextW(c.dc(), u"番組の説明です。あいう", -1, &narrow, DT_CALCRECT | DT_WORDBREAK) / m.tmHeight;
  EXPECT_EQ(lines, 3);
  RECT latin{0, 0, 60, 0};
  DrawTextW(c.dc(), u"alpha beta gamma", -1, &latin, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(latin.bottom / m.tmHeight, 3);

  // Single line centred vertically and horizontally: ink symmetric around the centre.
  RECT box{0, 0, 200, 100};
  SetBkMode(c.dc(), TRANSPARENT);
  DrawTextW(c.dc(), u"中", 1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  EXPECT_EQ(Inked(c, 0xFFFFFF, RECT{0, 0, 200, 40}), 0);
  EXPECT_EQ(Inked(c, 0xFFFFFF, RECT{0, 0, 90, 100}), 0);
  EXPECT_GT(Inked(c, 0xFFFFFF, RECT{90, 40, 110, 60}), 10);

  // End ellipsis keeps the line inside the rectangle.
  RECT tight{0, 0, 50, 0};
  DrawTextW(c.dc(), u"a long title that does not fit", -1, &tight, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(tight.right, 50);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

// A word longer than the line: DT_WORDBREAK alone keeps it whole, past the
// rectangle's edge; with DT_EDITCONTROL it breaks where the line ends, as a
// multiline edit control breaks it, and the lines hold every character.
TEST(DrawText, EditControlBreaksAWordLongerThanTheLine) {
  Canvas c(200, 100);
  HFONT font = Gothic(-12);
  HGDIOBJ old = SelectObject(c.dc(), font);
  TEXTMETRICW m{};
  GetTextMetricsW(c.dc(), &m);
  const std::u16string path = u"/home/person/Videos/recordings/evening/news/2026-12-17.ts";
  SIZE whole{};
  GetTextExtentPoint32W(c.dc(), path.c_str(), (int)path.size(), &whole);
  struct Row {
    int line;
    std::u16string text;
    UINT format;
    int width;
    int lines;      // 0: more than one, as many as the width takes
    bool overflows;  // wider than the rectangle
  } const rows[] = {
      {__LINE__, path, DT_WORDBREAK, 120, 1, true},
      {__LINE__, path, DT_WORDBREAK | DT_EDITCONTROL, 120, 0, false},
      {__LINE__, u"see " + path, DT_WORDBREAK | DT_EDITCONTROL, 120, 0, false},
      {__LINE__, u"alpha beta gamma", DT_WORDBREAK | DT_EDITCONTROL, 60, 3, false},  // words still break at blanks
      {__LINE__, u"番組の説明です。あいう", DT_WORDBREAK | DT_EDITCONTROL, 48, 3, false},
      {__LINE__, path, DT_EDITCONTROL, 120, 1, true},  // no DT_WORDBREAK: one line
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    RECT r{0, 0, row.width, 0};
    const int lines = DrawTextW(c.dc(), row.text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | row.format) / m.tmHeight;
    if (row.lines > 0) EXPECT_EQ(lines, row.lines);
    else EXPECT_GE(lines, (whole.cx + row.width - 1) / row.width);
    EXPECT_EQ(r.right > row.width, row.overflows) << "right edge " << r.right;
  }
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

TEST(Fonts, MemoryFontsResolveByTheirFamilyName) {
  std::ifstream file("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf", std::ios::binary);
  if (!file) GTEST_SKIP() << "fonts-liberation2 is not installed";
  std::vector<char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DWORD count = 0;
  HANDLE added = AddFontMemResourceEx(data.data(), static_cast<DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(count, 1u);
  data.assign(data.size(), 0);  // the layer keeps its own copy

  Canvas c(4, 4);
  HFONT mono = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Mono");
  HGDIOBJ old = SelectObject(c.dc(), mono);
  SIZE i{}, w{};
  GetTextExtentPoint32W(c.dc(), u"i", 1, &i);
  GetTextExtentPoint32W(c.dc(), u"W", 1, &w);
  EXPECT_EQ(i.cx, w.cx);  // a fixed-pitch face

  int seen = 0;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(c.dc(), &wanted,
                      [](const LOGFONTW* log, const TEXTMETRICW*, DWORD type, LPARAM lp) -> int {
                        if (std::u16string(log->lfFaceName) == u"Liberation Mono" && type == TRUETYPE_FONTTYPE)
                          ++*reinterpret_cast<int*>(lp);
                        return 1;
                      },
                      reinterpret_cast<LPARAM>(&seen), 0);
  EXPECT_GE(seen, 1);
  EXPECT_TRUE(RemoveFontMemResourceEx(added));
  EXPECT_FALSE(RemoveFontMemResourceEx(added));
  SelectObject(c.dc(), old);
  DeleteObject(mono);
}

TEST(DrawTextW, TabStopsAndDrawTextExMargins) {
  Canvas c(200, 30);
  c.Fill(0);
  HFONT font = Gothic(-14);
  HGDIOBJ old = SelectObject(c.dc(), font);
  SetTextColor(c.dc(), RGB(255, 255, 255));
  SetBkMode(c.dc(), TRANSPARENT);
  TEXTMETRICW m{};
  GetTextMetricsW(c.dc(), &m);
  SIZE b{}, space{};
  GetTextExtentPoint32W(c.dc(), u"b", 1, &b);
  GetTextExtentPoint32W(c.dc(), u" ", 1, &space);
  // Tabs stop every 8 average widths (reached in whole blanks).
  RECT r{0, 0, 200, 30};
  DrawTextW(c.dc(), u"\tb", 2, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_NEAR(r.right, 8 * m.tmAveCharWidth + b.cx, space.cx);

  // DrawTextEx: its own tab length, and margins around the text.
  DRAWTEXTPARAMS params{sizeof(params), 2, 5, 7, 0};
  WCHAR text[] = u"\tb";
  r = RECT{10, 0, 200, 30};
  EXPECT_EQ(DrawTextExW(c.dc(), text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP, &params),
            m.tmHeight);
  EXPECT_NEAR(r.right, 10 + 5 + 2 * m.tmAveCharWidth + b.cx + 7, space.cx);
  EXPECT_EQ(params.uiLengthDrawn, 2u);
  WCHAR bar[] = u"|";
  params.iLeftMargin = 40;
  r = RECT{0, 0, 200, 30};
  DrawTextExW(c.dc(), bar, 1, &r, DT_SINGLELINE, &params);
  EXPECT_EQ(Inked(c, 0, RECT{0, 0, 40, 30}), 0);  // the text starts after the left margin
  EXPECT_GT(Inked(c, 0, RECT{40, 0, 60, 30}), 0);
  params.cbSize = 0;
  EXPECT_EQ(DrawTextExW(c.dc(), bar, 1, &r, DT_SINGLELINE, &params), 0);

  // DT_TABSTOP's high byte is the tab length: "b" lands after 3 average widths.
  c.Fill(0);
  r = RECT{0, 0, 200, 30};
  DrawTextW(c.dc(), u"\tb", 2, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (3 << 8));
  const int stop = 3 * m.tmAveCharWidth;
  EXPECT_EQ(Inked(c, 0, RECT{0, 0, stop - space.cx, 30}), 0);
  EXPECT_GT(Inked(c, 0, RECT{stop - space.cx, 0, stop + b.cx + 2, 30}), 0);
  SelectObject(c.dc(), old);
  DeleteObject(font);
}

}  // namespace
