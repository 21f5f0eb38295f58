// The panel's marquee label and the EPG page's programme grid as windows of
// the headless display on the sped-up clock: their pictures, their timers
// and what the grid's menu tells the main window.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <optional>

#include "MultilineList.h"
#include "SkinScrollStatic.h"
#include "kernel/clock.h"
#include "skin_test_bitmaps.h"
#include "skinned_window_fixture.h"
#include "user/input_injection.h"
#include "resources/menus.h"

namespace {

using foundation_test::Heard;
using foundation_test::SkinnedWindowTest;

constexpr COLORREF kGround = RGB(0x31, 0x2F, 0x2B);
constexpr COLORREF kFirst = RGB(0xFF, 0xFF, 0x00), kSecond = RGB(0x00, 0xFF, 0xFF);
constexpr int kLabelWidth = 200, kLabelHeight = 20, kLabelX = 10, kLabelY = 10;

// Each copy length counts the terminating zero: "MS PGothic" has 10 characters, so 11 are copied.
LOGFONT PanelFont(LONG weight) {
  LOGFONT font{};
  font.lfHeight = 12;
  font.lfWeight = weight;
  std::char_traits<char16_t>::copy(font.lfFaceName, u"MS PGothic", 11);
  return font;
}

// The two texts get different colours, so a scan for one colour finds one text. The parent is 20
// pixels larger than the label each way, which leaves a 10-pixel margin around it.
class MarqueeTest : public SkinnedWindowTest {
 protected:
  CSkinScrollStatic label;

  void SetUp() override {
    // The base goes first, because it speeds up the clock before any window exists that could
    // start a timer.
    SkinnedWindowTest::SetUp();
    parent.Make(kLabelWidth + 20, kLabelHeight + 20);
    ASSERT_TRUE(label.Create(u"", WS_CHILD | WS_VISIBLE | SS_SIMPLE,
                             CRect(kLabelX, kLabelY, kLabelX + kLabelWidth, kLabelY + kLabelHeight), &parent));
    label.m_crText = kFirst;
    label.m_crText2 = kSecond;
    label.SetBkColor(kGround);
    const LOGFONT main = PanelFont(FW_NORMAL), bold = PanelFont(FW_BOLD);
    label.SetFonts(&main, &bold);
    label.CreateSolidBackground();
  }

  // The leftmost and rightmost columns of the label holding a pixel of the
  // colour, in one picture: everything pending painted first, then no tick between.
  std::pair<int, int> ColumnsOf(COLORREF colour) {
    // The result is thrown away. The call is made for its UpdateWindow and Pump, so that the scan
    // below reads a finished picture.
    Pixel(0, 0);
    // Both stay -1 when the colour is nowhere in the label, so a check for left >= 0 also proves
    // that the text was drawn.
    int left = -1, right = -1;
    for (int x = 0; x < kLabelWidth; ++x)
      for (int y = 0; y < kLabelHeight; ++y)
        if (PixelAsIs(kLabelX + x, kLabelY + y) == colour) {
          // Columns are visited from left to right, so the first hit fixes left and every later
          // hit pushes right further. One matching pixel is enough for a column, hence the break.
          if (left < 0) left = x;
          right = x;
          break;
        }
    return {left, right};
  }

  // Gives the text's advance width in pixels, measured on the label's own DC with a font from
  // CreateSkinFont.
  int WidthOf(const CString& text, const LOGFONT& lf) {
    CClientDC dc(&label);
    CFont font;
    font.Attach(CreateSkinFont(lf));
    CFont* old = dc.SelectObject(&font);
    const int width = dc.GetTextExtent(text).cx;
    // The font has to leave the DC before the function ends: font is destroyed before dc, and its
    // destructor deletes the handle it took over with Attach.
    dc.SelectObject(old);
    return width;
  }
};

TEST_F(MarqueeTest, FittingTextsStandSideBySideAndCaseOnlyChangesAreIgnored) {
  label.SetTexts(u"NHK", u"News");
  const int w1 = WidthOf(u"NHK", PanelFont(FW_NORMAL));
  const auto [firstLeft, firstRight] = ColumnsOf(kFirst);
  const auto [secondLeft, secondRight] = ColumnsOf(kSecond);
  EXPECT_GE(firstLeft, 0);
  EXPECT_LT(firstRight, w1);
  // The second text starts 10 pixels after the first one's width, with up to 2 more for the
  // bearing of its first glyph. If w1 were 30, its first coloured column would have to lie from 40
  // to 42.
  EXPECT_GE(secondLeft, w1 + 10);
  EXPECT_LE(secondLeft, w1 + 12);
  // Longer than the two seconds a text too long for the label waits, so a timer started by mistake
  // would have moved the texts by now.
  PumpFor(3000);  // no timer moves them
  EXPECT_EQ(ColumnsOf(kSecond).first, secondLeft);

  // Both texts differ from the shown ones in case alone, so the label keeps the old spelling,
  // which GetTexts reads back.
  label.SetTexts(u"nhk", u"NEWS");
  CString first, second;
  label.GetTexts(first, second);
  EXPECT_EQ(first, CString(u"NHK"));
  EXPECT_EQ(second, CString(u"News"));
  // A real change in one of the two texts is enough for the new pair to be taken.
  label.SetTexts(u"NHK", u"Sports");
  label.GetTexts(first, second);
  EXPECT_EQ(second, CString(u"Sports"));
}

TEST_F(MarqueeTest, LongTextsWaitTwoSecondsThenRunLeftTwoPixelsATick) {
  label.SetTexts(u"A station with a long name", u"and a programme title much too long to fit");
  const uint64_t set = PelkoNow();
  const int start = ColumnsOf(kFirst).first;
  EXPECT_LE(start, 2);  // the glyph's own bearing
  PumpFor(1800);
  const int waiting = ColumnsOf(kFirst).first;
  if (PelkoNow() - set < 2000) {  // unless a busy machine ran past the wait
    EXPECT_EQ(waiting, start);
  }

  // The first text's right edge moves left 2 pixels a tick. A busy machine
  // delivers fewer ticks than the time allows, never more: wait for five.
  const int firstWidth = WidthOf(u"A station with a long name", PanelFont(FW_NORMAL));
  // Compares where the text's right edge began with where it is now. With start 1, a width of 150
  // and the last coloured column at 140, that is 151 - 141 = 10 pixels. The right edge is followed
  // because the left one soon runs out of the label, where its movement can't be seen.
  const auto moved = [&] { return (start + firstWidth) - (ColumnsOf(kFirst).second + 1); };
  int m = moved();
  // The limit is in clock time, about six real seconds at the tenfold speed. A label that never
  // moves ends the loop there and fails the check below instead of hanging the test.
  while (m < 10 && PelkoNow() - set < 60000) {
    PumpFor(100);
    m = moved();
  }
  const uint64_t elapsed = PelkoNow() - set;
  EXPECT_GE(m, 10);
  // Two seconds of wait and at least one tick of 100 ms must have passed. This is an ASSERT
  // because the next line subtracts 2000 from an unsigned number, which would wrap for a smaller
  // elapsed.
  ASSERT_GE(elapsed, 2100u) << "moved " << m << " before the wait was over";
  // The most the text may have moved in the time. At 2650 ms, 650 / 100 gives 6 whole ticks, so 12
  // pixels, and the allowance of 4 makes 16.
  EXPECT_LE(m, 2 * (int)((elapsed - 2000) / 100) + 4) << "after " << elapsed << " ms";  // + the glyphs' bearings
  // The label's ground stays the background colour outside the texts.
  EXPECT_EQ(Pixel(kLabelX + kLabelWidth - 1, kLabelY + 1), kGround);

  // Short texts again: the strips go and no timer is left to move anything.
  label.SetTexts(u"NHK", u"News");
  const int still = ColumnsOf(kSecond).first;
  // Again past the two-second wait, so a timer left over from the long texts would show as a
  // shifted second text.
  PumpFor(3000);
  EXPECT_EQ(ColumnsOf(kSecond).first, still);
}

TEST_F(MarqueeTest, ALabelMadeWiderRunsOverItsWholeWidth) {
  label.MoveWindow(kLabelX, kLabelY, kLabelWidth / 2, kLabelHeight);
  // The background is made again after each change of size, here and below, as SetUp does for the
  // first size.
  label.CreateSolidBackground();
  label.SetTexts(u"A station with a long name", u"and a programme title much too long to fit");
  // Two seconds of wait and then about five ticks, so the strips are already moving when the label
  // is widened.
  PumpFor(2500);  // ticking on the narrow label
  label.MoveWindow(kLabelX, kLabelY, kLabelWidth, kLabelHeight);
  label.CreateSolidBackground();
  // The texts themselves are unchanged, so they are laid out for the new width by this call and
  // not by another SetTexts.
  label.RefreshText();
  PumpFor(2500);
  // Probes the half that the widening added, at columns 100, 110 and so on to 190, in a row near
  // the label's top edge.
  for (int x = kLabelWidth / 2; x < kLabelWidth; x += 10)
    EXPECT_EQ(Pixel(kLabelX + x, kLabelY + 1), kGround) << x;
  // The last column, 199, which the steps of ten miss.
  EXPECT_EQ(Pixel(kLabelX + kLabelWidth - 1, kLabelY + 1), kGround);
}

TEST_F(MarqueeTest, FontRunsWithoutARecordGoBackToTheSecondFont) {
  TagMarkList runs;
  auto record = std::make_unique<TagRecord>();
  std::char_traits<char16_t>::copy(record->face, u"MS Gothic", 10);
  // A mark holds from its position up to the next one: characters 2 and 3, "cd", take MS Gothic,
  // and the mark without a record at 4 ends that run. The text has 44 characters, so the mark at
  // 400 is never reached and must do no harm.
  runs.push_back(std::make_unique<TagMark>(2, std::move(record)));
  runs.push_back(std::make_unique<TagMark>(4, nullptr));
  runs.push_back(std::make_unique<TagMark>(400, nullptr));  // beyond the text
  label.SetTextsWithRuns(u"A station with a long name", u"abcdefgh and a programme title much too long", &runs);
  const uint64_t set = PelkoNow();
  PumpFor(100);
  const int left = ColumnsOf(kFirst).first;
  if (PelkoNow() - set < 2000) {  // not yet running
    EXPECT_LE(left, 2);
  }
  // Without runs the call is a plain change of texts, and the second one has to be drawn again in
  // its own colour.
  label.SetTextsWithRuns(u"A", u"B", nullptr);
  EXPECT_GE(ColumnsOf(kSecond).first, 0);
}

// ---- The programme grid -----------------------------------------------------

constexpr int kGridX = 10, kGridY = 10, kGridWidth = 200, kGridHeight = 120;
constexpr COLORREF kGridGround = RGB(52, 52, 52);
constexpr UINT kGridId = 1137;

// A test calls MakeGrid first and then fills rows with AddRow. The grid's window is a child of the
// parent, so all probes add kGridX and kGridY to the grid's own coordinates.
class GridTest : public SkinnedWindowTest {
 protected:
  // Optional, so that the grid can be built after the parent's window and taken down before it.
  std::optional<CMultilineList> grid;

  void MakeGrid(int height = kGridHeight) {
    parent.Make(kGridWidth + 20, height + 20);
    grid.emplace();
    const HWND hwnd = ::CreateWindowExW(0, u"CMultilineList", u"", WS_CHILD | WS_VISIBLE, kGridX, kGridY, kGridWidth,
                                        height, parent.m_hWnd, (HMENU)(UINT_PTR)kGridId, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // The window is created by its class name and the C++ object attached afterwards, the way a
    // control from a dialog template gets its object.
    ASSERT_TRUE(grid->SubclassWindow(hwnd));
    // One column and no rows yet; AddRow adds the rows as they are needed.
    grid->SetSize(1, 0);
    grid->SetColumnWidth(0, kGridWidth - 8);
  }

  // Writes a row's texts without font or colour runs. An index past the end first grows the grid
  // to row + 1 rows, while an existing index has its texts replaced, which the measuring test uses
  // to change row 2.
  void AddRow(int row, LPCWSTR start, LPCWSTR duration, LPCWSTR title = u"Title",
              LPCWSTR description = u"What the programme is about") {
    int columns = 0, rows = 0;
    grid->GetSize(&columns, &rows);
    if (row >= rows) grid->SetSize(columns, row + 1);
    grid->SetItem(0, row, start, duration, title, nullptr, description, nullptr);
  }

  void RightPress(int x, int y) {
    MoveTo(grid->m_hWnd, x, y);
    // The injected input takes screen coordinates, so the grid's client point is converted first.
    const POINT p = OnScreen(grid->m_hWnd, x, y);
    PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, TRUE, p.x, p.y);
    PelkoInjectMouseButton(PELKO_BUTTON_RIGHT, FALSE, p.x, p.y);
    Pump();
  }

  void TearDown() override {
    // The grid goes while its parent's window still exists; the base destroys that window next.
    grid.reset();
    SkinnedWindowTest::TearDown();
  }
};

TEST_F(GridTest, AnEmptyGridShowsOnlyItsGround) {
  MakeGrid();
  // Samples every 7th row and 9th column inside a 2-pixel edge, 374 points in all. ASSERT stops at
  // the first wrong one, so a bad picture gives one message and not hundreds.
  for (int y = 2; y < kGridHeight - 2; y += 7)
    for (int x = 2; x < kGridWidth - 2; x += 9) ASSERT_EQ(Pixel(kGridX + x, kGridY + y), kGridGround) << x << "," << y;
}

TEST_F(GridTest, OneRowHasNoLineBelowItAndIgnoresClicks) {
  MakeGrid();
  AddRow(0, u"2026/12/15 23:30:00", u"01:00:00");
  int lines = 0;
  // Walks down column 180 and counts pixels in the window text colour, the colour of a line
  // between rows.
  for (int y = 1; y < kGridHeight - 1; ++y)
    if (Pixel(kGridX + kGridWidth - 20, kGridY + y) == ::GetSysColor(COLOR_WINDOWTEXT)) ++lines;
  EXPECT_EQ(lines, 0);
  Press(grid->m_hWnd, 20, 10);
  Release(grid->m_hWnd, 20, 10);
  EXPECT_EQ(Pixel(kGridX + kGridWidth - 20, kGridY + 10), kGridGround);  // no hot row

  AddRow(1, u"2026/12/16 00:30:00", u"00:30:00");
  // The same click as before. Only the second row is new, so the change of colour comes from the
  // number of rows.
  Press(grid->m_hWnd, 20, 10);
  Release(grid->m_hWnd, 20, 10);
  EXPECT_EQ(Pixel(kGridX + kGridWidth - 20, kGridY + 10), RGB(32, 32, 32));  // the hot row
}

TEST_F(GridTest, TheWheelMovesOneStepPerMessage) {
  MakeGrid(60);
  for (int row = 0; row < 6; ++row) AddRow(row, u"2026/12/15 20:00:00", u"00:30:00");
  // Leaves room below the largest step the table expects, 2, so the lower end of the range can't
  // be what stops the wheel.
  ASSERT_GT(grid->m_nScrollSteps, 3);
  const POINT p = OnScreen(grid->m_hWnd, 20, 20);
  MoveTo(grid->m_hWnd, 20, 20);
  // Win32 sends wheel messages to the window with the focus.
  grid->SetFocus();
  struct Notch {
    int delta, step;
    int line;
  };
  // Only the sign of the delta counts: -960 is eight notches in one message and still moves from
  // step 1 to 2. The last row turns up at step 0 and has to stay there.
  const Notch notches[] = {{-120, 1, __LINE__}, {-960, 2, __LINE__}, {120, 1, __LINE__}, {480, 0, __LINE__},
                           {120, 0, __LINE__}};
  for (const Notch& n : notches) {
    PelkoInjectMouseWheel(n.delta, p.x, p.y);
    Pump();
    EXPECT_EQ(grid->m_nScrollStep, n.step) << "line " << n.line;
  }
}

TEST_F(GridTest, TitleAndDescriptionRunsTakeTheirMarksColours) {
  MakeGrid();
  constexpr COLORREF kSymbol = RGB(255, 64, 64), kPlain = RGB(64, 255, 64);
  auto mark = [](int position, COLORREF colour) {
    auto record = std::make_unique<TagRecord>();
    record->colour = colour;
    std::char_traits<char16_t>::copy(record->face, u"MS Gothic", 10);
    return std::make_unique<TagMark>(position, std::move(record));
  };
  TagMarkList title, description;
  title.push_back(mark(0, kSymbol));
  // The first four letters of "HHHH HHHH" are therefore in kSymbol and the rest are not.
  title.push_back(std::make_unique<TagMark>(4, nullptr));  // back to the title's grey
  // Starts at the second word; the five characters before it keep the description's own colour.
  description.push_back(mark(5, kPlain));
  // Sized by hand, because AddRow passes null for both lists of marks.
  grid->SetSize(1, 1);
  grid->SetItem(0, 0, u"2026/12/15 20:00:00", u"00:30:00", u"HHHH HHHH", &title, u"HHHH HHHH", &description);
  // The two counts are of pixels, not of rows. The tops start at the grid's height, one past its
  // last row, so any hit lowers them.
  int symbolRows = 0, plainRows = 0, symbolTop = kGridHeight, plainTop = kGridHeight;
  for (int y = 0; y < kGridHeight; ++y)
    for (int x = 0; x < kGridWidth - 20; ++x) {
      const COLORREF colour = Pixel(kGridX + x, kGridY + y);
      if (colour == kSymbol) symbolTop = std::min(symbolTop, y), ++symbolRows;
      if (colour == kPlain) plainTop = std::min(plainTop, y), ++plainRows;
    }
  EXPECT_GT(symbolRows, 0);
  EXPECT_GT(plainRows, 0);
  EXPECT_LT(symbolTop, plainTop);  // the title's line above the description's
}

TEST_F(GridTest, RowsAreMeasuredAgainOnlyWhenTheirTextsOrTheWidthChange) {
  MakeGrid(60);
  for (int row = 0; row < 6; ++row) AddRow(row, u"2026/12/15 20:00:00", u"00:30:00");
  // The counter only goes up, and all later checks are differences from this value, so it doesn't
  // matter how much measuring the six rows took to fill.
  const int measured = grid->RowsMeasured();
  const int steps = grid->m_nScrollSteps;

  // Painting, the wheel, a click (hit test and keeping the row visible) measure nothing.
  Pixel(kGridX + 20, kGridY + 20);
  const POINT p = OnScreen(grid->m_hWnd, 20, 20);
  MoveTo(grid->m_hWnd, 20, 20);
  grid->SetFocus();
  PelkoInjectMouseWheel(-120, p.x, p.y);
  Pump();
  Press(grid->m_hWnd, 20, 20);
  Release(grid->m_hWnd, 20, 20);
  // Takes the hot row away again, which is one more repaint that must not measure.
  grid->SetHotRow(-1);
  Pixel(kGridX + 20, kGridY + 20);
  EXPECT_EQ(grid->RowsMeasured(), measured);
  EXPECT_EQ(grid->m_nScrollSteps, steps);

  // A longer description: that row alone, and the grid grows by it.
  AddRow(2, u"2026/12/15 21:00:00", u"00:30:00", u"Title",
         u"A description long enough to wrap onto several lines of the column at its width");
  EXPECT_EQ(grid->RowsMeasured(), measured + 1);
  const int longer = grid->m_nScrollSteps;
  EXPECT_GT(longer, steps);

  // A narrower column: every row again, and the wrapped lines grow.
  grid->SetColumnWidth(0, 100);
  // One for the longer row 2 and six for all rows at the new width make 7.
  EXPECT_EQ(grid->RowsMeasured(), measured + 7);
  EXPECT_GT(grid->m_nScrollSteps, longer);
  grid->SetColumnWidth(0, 100);  // the same width: nothing
  EXPECT_EQ(grid->RowsMeasured(), measured + 7);

  // Fewer rows drop theirs without measuring the rest.
  grid->SetSize(1, 2);
  EXPECT_EQ(grid->RowsMeasured(), measured + 7);
  // Two rows need fewer steps than the six did, even though the column is now narrower.
  EXPECT_LT(grid->m_nScrollSteps, steps);
}

TEST_F(GridTest, TheMenuPostsAReservationOnlyForRowsWhoseTimesParse) {
  MakeGrid();
  AddRow(0, u"2026/12/15 23:30:00", u"01:00:00");
  AddRow(1, u"**:**:**", u"**:**:**");
  // The choice is set before the click, because the menu opens and closes within the pump that
  // RightPress runs.
  PelkoChooseMenuItem(ID_EPG_RESERVE_FIRST + 0);
  RightPress(0, 10);
  Pump();
  // An ASSERT, since the next line reads the first element.
  ASSERT_EQ(parent.reservations.size(), 1u);
  const CChannelItem& item = *parent.reservations[0];
  EXPECT_EQ(item.kind, CString(u"Video"));
  // 23:30 on the 15th plus one hour ends at 00:30 on the 16th, so the sum has to carry into the
  // next day.
  EXPECT_EQ(item.start.wDay, 15);
  EXPECT_EQ(item.start.wHour, 23);
  EXPECT_EQ(item.end.wDay, 16);
  EXPECT_EQ(item.end.wHour, 0);
  EXPECT_EQ(item.end.wMinute, 30);

  // The row whose times are unknown, and a grid that offers no reservations: nothing.
  grid->SendMessage(WM_COMMAND, ID_EPG_RESERVE_FIRST + 1, 0);
  // The command for row 1 went to the grid directly, without the menu. A reservation reaches the
  // parent as a posted message, so it would be counted only after this pump.
  Pump();
  EXPECT_EQ(parent.reservations.size(), 1u);
  // The same choice on the same row made a reservation above, so this flag alone accounts for the
  // difference.
  grid->m_bNoReservation = TRUE;
  PelkoChooseMenuItem(ID_EPG_RESERVE_FIRST + 0);
  RightPress(0, 10);
  Pump();
  EXPECT_EQ(parent.reservations.size(), 1u);
}

}  // namespace
