// The message box a person sees: its buttons answered by keys, and its look.
#include "dialog_test_support.h"
#include "user/messagebox_dialog.h"

namespace {

std::vector<std::pair<UINT, std::vector<UINT>>> g_keys;
bool g_picture = false;

// Plays the keys once the box runs its loop.
void CALLBACK PressKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (g_picture) {
    ExpectLooksLike(GetForegroundWindow(), "message_box");
    g_picture = false;
  }
  for (const auto& [key, held] : g_keys) Tap(key, held);
}

struct BoxRow {
  int line;
  UINT type;
  std::vector<std::pair<UINT, std::vector<UINT>>> keys;
  int answer;
};
#define ROW(...) BoxRow{__LINE__, __VA_ARGS__}

class MessageBoxDialog : public DialogTest {};

TEST_F(MessageBoxDialog, KeysAnswerAsTheButtonsSay) {
  const std::vector<BoxRow> rows = {
      ROW(MB_OK, {{VK_RETURN, {}}}, IDOK),
      ROW(MB_OK, {{VK_ESCAPE, {}}}, IDOK),
      ROW(MB_OKCANCEL, {{VK_ESCAPE, {}}}, IDCANCEL),
      ROW(MB_YESNO | MB_DEFBUTTON2, {{VK_RETURN, {}}}, IDNO),
      // Esc does nothing in a box without Cancel; the mnemonic answers.
      ROW(MB_YESNO, {{VK_ESCAPE, {}}, {'Y', {}}}, IDYES),
      ROW(MB_YESNOCANCEL, {{VK_TAB, {}}, {VK_SPACE, {}}}, IDNO),
  };
  for (const BoxRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    g_keys = row.keys;
    SetTimer(nullptr, 0, 20, PressKeys);
    EXPECT_EQ(PelkoRunMessageBoxDialog(nullptr, u"本文", u"題", row.type), row.answer);
  }
}

TEST_F(MessageBoxDialog, LooksLikeAClassicBox) {
  g_keys = {{VK_RETURN, {}}};
  g_picture = true;
  SetTimer(nullptr, 0, 20, PressKeys);
  EXPECT_EQ(PelkoRunMessageBoxDialog(nullptr, u"予約が重なっています。\n上書きしますか?", u"Pelko",
                                     MB_YESNO | MB_ICONQUESTION),
            IDYES);
  EXPECT_FALSE(g_picture);
}

// The box's text wraps at 5/8 of the width of the work area of the monitor it
// opens on (its owner's), a word longer than that, a long path, breaking where
// the line ends; the box is centred there and lies wholly on that monitor.
struct LayoutRow {
  int line;
  const char* screens;
  RECT owner;  // null rectangle: no owner
  std::u16string text;
  RECT work;   // where the box is expected
  int lines;   // at least this many lines of text
  bool wrapped;  // as wide as the wrap allows, give or take a character
};

struct SeenBox {
  RECT box{}, text{};
  int lineHeight = 0;
  int textHeightNeeded = 0;
};
SeenBox g_seen;

void CALLBACK LookAtTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND box = GetActiveWindow();
  HWND text = GetDlgItem(box, 0xFFFF);
  GetWindowRect(box, &g_seen.box);
  GetWindowRect(text, &g_seen.text);
  // What the text needs at the width it was given, in the box's own font.
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(text, WM_GETFONT, 0, 0));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  g_seen.lineHeight = metrics.tmHeight;
  std::u16string body(1024, u'\0');
  body.resize(GetWindowTextW(text, body.data(), (int)body.size()));
  RECT need{0, 0, g_seen.text.right - g_seen.text.left, 0};
  DrawTextW(dc, body.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  g_seen.textHeightNeeded = need.bottom;
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  Tap(VK_RETURN);
}

TEST_F(MessageBoxDialog, TheTextWrapsToItsMonitorAndTheBoxLiesOnIt) {
  const std::u16string deep = [] {
    std::u16string path = u"/home/person/録画";
    while (path.size() < 250) path += u"/番組フォルダー_0123456789";
    return path + u"/番組.tvpid";
  }();
  const std::u16string reason = u"iEPG ファイルを読めません。\n" + deep;
  const std::u16string sentence =
      u"The reservation overlaps another one that records from a different station at the same time, and only one "
      u"tuner is present, so one of the two cannot be recorded.";
  const std::vector<LayoutRow> rows = {
      {__LINE__, "1280x800", {0, 0, 0, 0}, u"予約が重なっています。", {0, 0, 1280, 800}, 1, false},
      {__LINE__, "1280x800", {0, 0, 0, 0}, deep, {0, 0, 1280, 800}, 3, true},
      {__LINE__, "1280x800", {1100, 700, 1400, 900}, reason, {0, 0, 1280, 800}, 4, true},
      {__LINE__, "1024x768", {0, 0, 0, 0}, sentence, {0, 0, 1024, 768}, 2, true},
      {__LINE__, "1280x800,800x600", {1500, 100, 1800, 300}, deep, {1280, 0, 2080, 600}, 5, true},
  };
  for (const LayoutRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    setenv("PELKO_SCREEN", row.screens, 1);
    HWND owner = nullptr;
    if (row.owner.right > row.owner.left)
      owner = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, row.owner.left, row.owner.top,
                              row.owner.right - row.owner.left, row.owner.bottom - row.owner.top, nullptr, nullptr,
                              nullptr, nullptr);
    g_seen = SeenBox{};
    SetTimer(nullptr, 0, 20, LookAtTheBox);
    EXPECT_EQ(PelkoRunMessageBoxDialog(owner, row.text.c_str(), u"Pelko", MB_OK), IDOK);
    const RECT& box = g_seen.box;
    EXPECT_GE(box.left, row.work.left);
    EXPECT_GE(box.top, row.work.top);
    EXPECT_LE(box.right, row.work.right);
    EXPECT_LE(box.bottom, row.work.bottom);
    EXPECT_NEAR(box.left - row.work.left, row.work.right - box.right, 1) << "centred across";
    EXPECT_NEAR(box.top - row.work.top, row.work.bottom - box.bottom, 1) << "centred down";
    const int wrap = (row.work.right - row.work.left) * 5 / 8;
    const int textWidth = g_seen.text.right - g_seen.text.left;
    EXPECT_LE(textWidth, wrap + 8);
    if (row.wrapped) EXPECT_GE(textWidth, wrap * 3 / 4);
    else EXPECT_LT(textWidth, wrap / 2);
    EXPECT_GE(g_seen.text.bottom - g_seen.text.top, row.lines * g_seen.lineHeight);
    EXPECT_LE(g_seen.textHeightNeeded, g_seen.text.bottom - g_seen.text.top) << "the text is cut off";
    if (owner) DestroyWindow(owner);
  }
  unsetenv("PELKO_SCREEN");
}

}  // namespace
