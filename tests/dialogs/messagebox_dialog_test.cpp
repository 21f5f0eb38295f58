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

}  // namespace
