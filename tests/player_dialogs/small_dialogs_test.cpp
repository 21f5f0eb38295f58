// The playback error box, the message box with a check box and the update prompt.
#include <cstdlib>
#include <ctime>

#include "DialogText.h"
#include "DlgErrorBox.h"
#include "DlgMessageBox.h"
#include "DlgUpdate.h"
#include "dialogs_scan_ids.h"
#include "kernel/clock.h"
#include "player_dialogs_test_support.h"

using namespace dialogs_test;

namespace {

class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
};

struct ErrorRow {
  int line;
  // Unsigned, because values such as 0x80040154 do not fit a signed 32-bit type and would be a
  // narrowing error in the braces. The cast to HRESULT comes at the call.
  DWORD code;
  int mode;
  UINT title;
  UINT cause;
};

// The title depends on the mode alone: 2 gives 61407, and 0 or -1 gives 61210. The cause depends
// mostly on the code, but 0x80004005 gives 61406 only in mode 2, and code 0 gives 61368 only in
// mode -1. Codes with no cause of their own, such as 0x80070005, get 61350.
TEST(ErrorBoxText, CodeAndModeChooseTitleAndCause) {
#define ROW(...) ErrorRow{__LINE__, __VA_ARGS__}
  const ErrorRow rows[] = {
      ROW(0x80040154, 0, 61210, 61406),  ROW(0x80040154, 2, 61407, 61406),
      ROW(0x80004005, 2, 61407, 61406),  ROW(0x80004005, 0, 61210, 61350),  ROW(0x80004005, -1, 61210, 61350),
      ROW(0, -1, 61210, 61368),          ROW(0, 0, 61210, 61350),           ROW(0, 2, 61407, 61350),
      ROW(0x80040111, 0, 61210, 61352),  ROW(0x80040201, 2, 61407, 61352),  ROW(0x80044066, 0, 61210, 61364),
      ROW(0x00040242, 0, 61210, 61364),  ROW(0x80040216, 0, 61210, 61348),  ROW(0x80040218, 0, 61210, 61351),
      ROW(0x80040255, 0, 61210, 61351),  ROW(0x8004022F, 0, 61210, 61347),  ROW(0x80070020, 0, 61210, 61347),
      ROW(0x80040241, 0, 61210, 213),    ROW(0x80040256, 0, 61210, 61408),  ROW(0x00040258, 0, 61210, 61408),
      ROW(0x80040265, 0, 61210, 61365),  ROW(0x10000001, 0, 61210, 61353),  ROW(0xA0000020, 0, 61210, 138),
      ROW(0x80070005, 0, 61210, 61350),  ROW(0x00000001, -1, 61210, 61350),
  };
#undef ROW
  for (const ErrorRow& row : rows) {
    EXPECT_EQ(CDlgErrorBox::TitleStringId(row.mode), row.title) << "line " << row.line;
    EXPECT_EQ(CDlgErrorBox::CauseStringId((HRESULT)row.code, row.mode), row.cause) << "line " << row.line;
  }
}

TEST_F(SmallDialogs, ErrorBoxShowsTheCodeAndTheCauseReadOnly) {
  OwnerWindow owner;
  CDlgErrorBox box(owner.Wnd());
  // The code and the mode are set before DoModal, since the dialog builds its text from them when
  // it opens.
  box.m_hrError = (HRESULT)0x80040154;
  box.m_nMode = 0;
  owner.RunInModalLoop([&] {
    HWND d = box.m_hWnd;
    EXPECT_EQ(ItemText(d, IDC_ERROR_TEXT),
              CString(u"ファイルを再生することができなかったです。   (エラーコード:0x80040154)\r\n\r\n\r\n▶ 原因\r\n\r\n"
                      u"放送受信に必要なフィルター(Filter)が登録されていないです。"));
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(d, IDC_ERROR_TEXT), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsShown(d, IDC_ERROR_UNUSED));
    EXPECT_FALSE(IsEnabled(d, IDC_ERROR_UNUSED));
    EXPECT_EQ(ItemText(d, IDOK), CString(u"確 認"));
    ExpectTidyLayout(d);
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_ERROR_TEXT, EM_GETLINECOUNT, 0, 0), 7) << "the title and the cause wrap once each";
    ExpectLooksLike(d, "error_box");
    Press(d, IDOK);
  });
  EXPECT_EQ(box.DoModal(), IDOK);
}

// Measures text independently of the dialog, so that the expected sizes below do not come from the
// code under test. The width is that of the widest line, and the height is one font height for
// each line, empty ones included. Three lines of height 13 give 39.
SIZE TextSize(const CString& text, int fontHeight) {
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(fontHeight, 0, 0, 0, 300, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, u"MS PGothic");
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SIZE size{0, 0};
  int start = 0;
  // Runs one position past the last character, so that the end of the text closes the last line as
  // a line break would.
  for (int at = 0; at <= text.GetLength(); ++at) {
    // The length is tested first, so text[at] is never read at the end position.
    if (at < text.GetLength() && text[at] != u'\n') continue;
    SIZE line{};
    GetTextExtentPoint32W(dc, text.GetString() + start, at - start, &line);
    size.cx = std::max(size.cx, line.cx);
    size.cy += metrics.tmHeight;
    start = at + 1;
  }
  // The font must be out of the device context before it is deleted, and the context is released
  // last.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return size;
}

struct MessageBoxRow {
  int line;
  const WCHAR* message;
  const WCHAR* check;
  int buttons;
  int answer;  // the button pressed; IDCANCEL: Escape
  // The expected m_nChecked. The test ticks the box in every row, so the 0 in the Escape row shows
  // that cancelling does not read it.
  int checked;
};

// The client area is the wider text (or the check box's text with its mark)
// plus 30, and both heights plus 80; the answer is the button's, and only
// a button reads the check box.
TEST_F(SmallDialogs, MessageBoxSizesItselfAndAnswersWithItsButtons) {
#define ROW(...) MessageBoxRow{__LINE__, __VA_ARGS__}
  const MessageBoxRow rows[] = {
      ROW(u"DirectX を入れてください。", u"次からこのメッセージを表示しないです。", MB_OK, IDOK, 1),
      ROW(u"一行目\n二行目のほうが長い行です\n三行目", u"表示しない", MB_OK, IDOK, 1),
      ROW(u"短い", u"次からこのメッセージを表示しないです。ずっと長いチェックの文", MB_YESNO, IDYES, 1),
      ROW(u"短い", u"表示しない", MB_YESNO, IDNO, 1),
      ROW(u"A&B の 100%", u"表示しない", MB_YESNO, IDCANCEL, 0),
  };
#undef ROW
  for (const MessageBoxRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    OwnerWindow owner;
    CDlgMessageBox box(owner.Wnd());
    box.SetMessage(row.message);
    box.SetCheckText(row.check);
    box.m_nButtons = row.buttons;
    owner.RunInModalLoop([&] {
      HWND d = box.m_hWnd;
      const SIZE message = TextSize(row.message, 13);
      const SIZE check = TextSize(row.check, 13);
      RECT client;
      GetClientRect(d, &client);
      RECT button;
      // The OK button supplies the button size even in the rows with Yes and No, where it is
      // hidden, because a hidden window still has a rectangle.
      GetWindowRect(GetDlgItem(d, IDOK), &button);
      // Two buttons count with 5 extra each, a single one with its bare width.
      const int buttons = row.buttons == MB_YESNO ? 2 * (button.right - button.left + 5) : button.right - button.left;
      EXPECT_EQ(client.right, std::max({message.cx, check.cx + 20, buttons}) + 30);
      EXPECT_EQ(client.bottom, message.cy + check.cy + 80);
      RECT text;
      GetWindowRect(GetDlgItem(d, IDC_CHECK_MESSAGE_TEXT), &text);
      EXPECT_EQ(text.bottom - text.top, message.cy);
      // From here to the end of the lambda this name hides the dialog object of the same name.
      RECT box;
      GetWindowRect(GetDlgItem(d, IDC_CHECK_MESSAGE_CHECK), &box);
      // Converts both corners from screen to client coordinates, because the position expected
      // below is relative to the dialog.
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&box), 2);
      EXPECT_EQ(box.top, message.cy + 20) << "the check box sits below the message";
      EXPECT_EQ(ItemText(d, IDC_CHECK_MESSAGE_TEXT), CString(row.message));
      EXPECT_EQ(IsShown(d, IDOK), row.buttons == MB_OK);
      EXPECT_EQ(IsShown(d, IDYES), row.buttons == MB_YESNO);
      EXPECT_EQ(IsShown(d, IDNO), row.buttons == MB_YESNO);
      ExpectTidyLayout(d);
      // Only one row for each set of buttons is compared with a stored picture; the rest are
      // checked by their measurements.
      if (row.line == rows[0].line) ExpectLooksLike(d, "message_box_ok");
      if (row.line == rows[2].line) ExpectLooksLike(d, "message_box_yes_no");
      CheckDlgButton(d, IDC_CHECK_MESSAGE_CHECK, BST_CHECKED);
      // The Yes and No boxes have no cancel button to press, so the command that Escape would
      // produce is sent directly.
      if (row.answer == IDCANCEL)
        SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
      else
        Press(d, row.answer);
    });
    EXPECT_EQ(box.DoModal(), row.answer);
    EXPECT_EQ(box.m_nChecked, row.checked);
  }
}

struct WeekRow {
  int line;
  int year, month, day, hour, minute;
  const WCHAR* date;
};

// Seven calendar days in Berlin, where a week of seconds from 23:30 before
// the spring change of the clocks ends on the day after.
TEST(UpdatePrompt, AWeekIsSevenCalendarDays) {
  const char* zone = std::getenv("TZ");
  // Copied into a string, because the setenv below may invalidate the pointer that getenv
  // returned.
  const std::string saved = zone ? zone : "";
  setenv("TZ", "Europe/Berlin", 1);
  // The C library takes up the changed TZ here, before mktime and the date calculation depend on
  // it.
  tzset();
#define ROW(...) WeekRow{__LINE__, __VA_ARGS__}
  const WeekRow rows[] = {
      ROW(2009, 12, 27, 12, 0, u"20100103"),
      ROW(2008, 2, 25, 12, 0, u"20080303"),   // a leap year
      ROW(2009, 2, 25, 12, 0, u"20090304"),
      ROW(2009, 3, 28, 23, 30, u"20090404"),  // the night the clocks go forward
      ROW(2009, 10, 24, 23, 30, u"20091031"), // and back
      ROW(2009, 10, 25, 2, 30, u"20091101"),  // the hour that comes twice
  };
#undef ROW
  for (const WeekRow& row : rows) {
    struct tm when {};
    // struct tm counts years from 1900 and months from 0.
    when.tm_year = row.year - 1900;
    when.tm_mon = row.month - 1;
    when.tm_mday = row.day;
    when.tm_hour = row.hour;
    when.tm_min = row.minute;
    // A negative value lets mktime work out whether summer time applies, which the rows on both
    // sides of a clock change need.
    when.tm_isdst = -1;
    const __time64_t now = mktime(&when);
    EXPECT_EQ(CDlgUpdate::DateAWeekAfter(now), CString(row.date)) << "line " << row.line;
  }
  setenv("TZ", saved.c_str(), 1);
  tzset();
}

// The case with Cancel and a ticked box shows that the answer does not matter. The case with OK
// and an unticked box shows that the date is then left alone.
TEST_F(SmallDialogs, UpdatePromptStoresTheCheckBoxWhateverTheAnswer) {
  PelkoSetClockEpoch(1261882800000LL);  // 2009-12-27 12:00 JST
  struct Case {
    int answer;
    bool checked;
    const WCHAR* date;
  } cases[] = {{IDCANCEL, true, u"20100103"}, {IDOK, false, u"kept"}, {IDOK, true, u"20100103"}};
  for (const Case& c : cases) {
    // Both values are planted so that a change can be seen: the date must stay "kept" when the box
    // is not ticked, and the 7 must be replaced by 0 or 1 in every case.
    App().WriteProfileString(u"Settings\\update", u"update_date", u"kept");
    App().WriteProfileInt(u"Settings\\update", u"b_update_term", 7);
    OwnerWindow owner;
    CDlgUpdate prompt(owner.Wnd());
    prompt.m_strMessage = LoadDialogString(61327);
    prompt.m_strMessage.Replace(u"%1", u"1.0.2.1");
    owner.RunInModalLoop([&] {
      HWND d = prompt.m_hWnd;
      EXPECT_EQ(ItemText(d, IDC_UPDATE_MESSAGE), prompt.m_strMessage);
      // The reply holds the default button's id in its low word and DC_HASDEFID in its high word,
      // so this checks that Enter means OK.
      EXPECT_EQ(SendMessageW(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
      ExpectTidyLayout(d);
      if (c.answer == IDCANCEL) ExpectLooksLike(d, "update_prompt");
      CheckDlgButton(d, IDC_UPDATE_NOT_FOR_A_WEEK, c.checked ? BST_CHECKED : BST_UNCHECKED);
      Press(d, c.answer);
    });
    EXPECT_EQ(prompt.DoModal(), c.answer);
    // The default -1 matches neither expected value, so a missing entry fails the test.
    EXPECT_EQ(App().GetProfileInt(u"Settings\\update", u"b_update_term", -1), c.checked ? 1u : 0u);
    EXPECT_EQ(App().GetProfileString(u"Settings\\update", u"update_date"), CString(c.date));
  }
}

}  // namespace
