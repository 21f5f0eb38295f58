// The keyboard: key messages with their lParam bits, characters, key state,
// accelerators, and the order of input among the other messages.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "input_window.h"

namespace {

using Keyboard = InputTest;

struct KeyStep {
  UINT key;
  bool down;
};
struct Expected {
  UINT message;
  WPARAM key;
  DWORD lParam;
};
struct KeyRow {
  std::vector<KeyStep> steps;
  std::vector<Expected> expected;
  int line;
};
#define ROW(...) KeyRow{__VA_ARGS__, __LINE__}

TEST_F(Keyboard, KeyMessagesCarryWindowsLParamBits) {
  const KeyRow rows[] = {
      ROW({{'A', true}, {'A', true}, {'A', false}},
          {{WM_KEYDOWN, 'A', 0x001E0001}, {WM_KEYDOWN, 'A', 0x401E0001}, {WM_KEYUP, 'A', 0xC01E0001}}),
      // Alt with a key: system keys; Alt's own release is then a plain key-up.
      ROW({{VK_LMENU, true}, {'X', true}, {'X', false}, {VK_LMENU, false}},
          {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
           {WM_SYSKEYDOWN, 'X', 0x202D0001},
           {WM_SYSKEYUP, 'X', 0xE02D0001},
           {WM_KEYUP, VK_MENU, 0xC0380001}}),
      ROW({{VK_LMENU, true}, {VK_LMENU, false}}, {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {WM_SYSKEYUP, VK_MENU, 0xC0380001}}),
      ROW({{VK_F10, true}, {VK_F10, false}}, {{WM_SYSKEYDOWN, VK_F10, 0x00440001}, {WM_SYSKEYUP, VK_F10, 0xC0440001}}),
      // Right-hand and arrow keys are extended; Ctrl+Alt is no system chord.
      ROW({{VK_RCONTROL, true}, {VK_RMENU, true}, {'0', true}},
          {{WM_KEYDOWN, VK_CONTROL, 0x011D0001}, {WM_KEYDOWN, VK_MENU, 0x21380001}, {WM_KEYDOWN, '0', 0x200B0001}}),
      ROW({{VK_RIGHT, true}, {VK_RSHIFT, true}}, {{WM_KEYDOWN, VK_RIGHT, 0x014D0001}, {WM_KEYDOWN, VK_SHIFT, 0x00360001}}),
  };
  HWND w = MakeInputWindow(100, 100, 100, 100);
  for (const KeyRow& row : rows) {
    SCOPED_TRACE(row.line);
    for (const KeyStep& s : row.steps) PelkoInjectKey(s.key, 0, s.down, 0);
    Pump();
    auto seen = TakeLogged({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(seen.size(), row.expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].hwnd, w);
      EXPECT_EQ(seen[i].message, row.expected[i].message) << i;
      EXPECT_EQ(seen[i].wParam, row.expected[i].key) << i;
      EXPECT_EQ((DWORD)seen[i].lParam, row.expected[i].lParam) << i;
    }
    for (UINT key : std::vector<UINT>{VK_RIGHT, VK_RSHIFT, VK_RCONTROL, VK_RMENU, '0'}) PelkoInjectKey(key, 0, FALSE, 0);
    Pump();
    InputLog().clear();
  }
  DestroyWindow(w);
}
#undef ROW

TEST_F(Keyboard, InputComesBetweenPostedMessagesAndPaintingAndTabTypesItsCharacter) {
  HWND w = MakeInputWindow(100, 100, 100, 100);
  Pump();
  InputLog().clear();
  Tap(VK_TAB);
  PostMessageW(w, WM_USER + 5, 0, 0);
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  EXPECT_EQ(TakeMessages({WM_USER + 5, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_PAINT}),
            (std::vector<UINT>{WM_USER + 5, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_PAINT}));
  DestroyWindow(w);
}

struct CharRow {
  UINT key;
  std::vector<UINT> held;
  UINT message;
  WCHAR expected;
  int line;
};
#define ROW(...) CharRow{__VA_ARGS__, __LINE__}

TEST_F(Keyboard, TranslateMessageTypesTheUSLayout) {
  const CharRow rows[] = {
      ROW('A', {}, WM_CHAR, u'a'),
      ROW('A', {VK_LSHIFT}, WM_CHAR, u'A'),
      ROW('2', {VK_RSHIFT}, WM_CHAR, u'@'),
      ROW(VK_OEM_2, {VK_LSHIFT}, WM_CHAR, u'?'),
      ROW('C', {VK_LCONTROL}, WM_CHAR, 0x03),
      ROW(VK_RETURN, {}, WM_CHAR, u'\r'),
      ROW(VK_BACK, {}, WM_CHAR, 0x08),
      ROW(VK_ESCAPE, {}, WM_CHAR, 0x1B),
      ROW(VK_NUMPAD7, {}, WM_CHAR, u'7'),
      ROW('X', {VK_LMENU}, WM_SYSCHAR, u'x'),
  };
  HWND w = MakeInputWindow(100, 100, 100, 100);
  for (const CharRow& row : rows) {
    SCOPED_TRACE(row.line);
    Tap(row.key, row.held);
    Pump();
    auto chars = TakeLogged({WM_CHAR, WM_SYSCHAR});
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, row.message);
    EXPECT_EQ(chars[0].wParam, (WPARAM)row.expected);
  }
  // Caps Lock toggles the case of letters; Shift turns it back.
  Tap(VK_CAPITAL);
  Tap('Q');
  Tap('Q', {VK_LSHIFT});
  Tap(VK_CAPITAL);
  Pump();
  auto chars = TakeLogged({WM_CHAR});
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, (WPARAM)u'Q');
  EXPECT_EQ(chars[1].wParam, (WPARAM)u'q');
  DestroyWindow(w);
}
#undef ROW

TEST_F(Keyboard, TextThatComesOnItsOwnIsNotTypedTwice) {
  HWND w = MakeInputWindow(100, 100, 100, 100);
  // As the display gives it: the key, then its text; control keys have no text.
  PelkoInjectKey('A', 0, TRUE, PELKO_KEY_TEXT_SEPARATE);
  PelkoInjectText(u"a");
  PelkoInjectKey('A', 0, FALSE, PELKO_KEY_TEXT_SEPARATE);
  PelkoInjectKey(VK_RETURN, 0, TRUE, PELKO_KEY_TEXT_SEPARATE);
  PelkoInjectKey(VK_RETURN, 0, FALSE, PELKO_KEY_TEXT_SEPARATE);
  PelkoInjectText(u"日本語");
  Pump();
  std::u16string typed;
  for (const Seen& s : TakeLogged({WM_CHAR})) typed += (char16_t)s.wParam;
  EXPECT_EQ(typed, u"a\r日本語");
  DestroyWindow(w);
}

TEST_F(Keyboard, KeyStateIsTheThreadsAsReadAndTheSystemsAsTyped) {
  HWND w = MakeInputWindow(100, 100, 100, 100);
  PelkoInjectKey(VK_RSHIFT, 0, TRUE, 0);
  // Not read yet: the system knows, the thread does not.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_RSHIFT), 0);
  EXPECT_GE(GetAsyncKeyState(VK_LSHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
  PelkoInjectKey(VK_LMENU, 0, TRUE, 0);
  Pump();
  EXPECT_LT(GetKeyState(VK_LMENU), 0);
  EXPECT_GE(GetKeyState(VK_RMENU), 0);
  PelkoInjectKey(VK_LMENU, 0, FALSE, 0);
  PelkoInjectKey(VK_RSHIFT, 0, FALSE, 0);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  // Bit 0 of the async state: pressed since the last question.
  Tap('K');
  EXPECT_EQ(GetAsyncKeyState('K'), 1);
  EXPECT_EQ(GetAsyncKeyState('K'), 0);
  // A press lights bit 0 of the thread's state of a toggle key.
  const SHORT before = GetKeyState(VK_NUMLOCK);
  Tap(VK_NUMLOCK);
  Pump();
  EXPECT_NE(GetKeyState(VK_NUMLOCK) & 1, before & 1);
  Tap(VK_NUMLOCK);
  Pump();
  InputLog().clear();
  // Unknown keys are dropped.
  EXPECT_FALSE(PelkoInjectKey(0, 0, TRUE, 0));
  EXPECT_FALSE(PelkoInjectKey(0x1FF, 0, TRUE, 0));
  DestroyWindow(w);
}

// The key state as a remote control's Shift+Down comes (Shift let go before
// Down, as xdotool and key macros send it), queued whole before the thread
// reads any of it. As on the platform, with and without a window manager
// alike (the display hands the keys on in the order X has them):
// GetKeyState is the thread's, moved by each key message it retrieves with
// GetMessage or PeekMessage(PM_REMOVE) and by nothing else: not a peek that
// leaves the message, not a key message posted to a window, not the reads of
// another thread; GetAsyncKeyState is the keyboard now.
TEST_F(Keyboard, GetKeyStateMovesWithEachKeyMessageRetrievedAndGetAsyncKeyStateWithTheKeyboard) {
  enum class Step { kNone, kGet, kPeekRemove, kPeekKeep, kPostAndGet, kLetGoOfDown };
  struct Row {
    int line;
    Step step;
    UINT message;  // the key message the step reads (or posts)
    WPARAM key;
    bool shift, down;            // GetKeyState afterwards
    bool asyncShift, asyncDown;  // GetAsyncKeyState afterwards
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, Step::kNone, 0, 0, false, false, false, true},
      {ROW, Step::kPeekKeep, WM_KEYDOWN, VK_SHIFT, false, false, false, true},
      {ROW, Step::kPostAndGet, WM_KEYDOWN, VK_SHIFT, false, false, false, true},
      {ROW, Step::kGet, WM_KEYDOWN, VK_SHIFT, true, false, false, true},
      {ROW, Step::kPeekRemove, WM_KEYDOWN, VK_DOWN, true, true, false, true},
      {ROW, Step::kPeekKeep, WM_KEYUP, VK_SHIFT, true, true, false, true},
      {ROW, Step::kGet, WM_KEYUP, VK_SHIFT, false, true, false, true},
      {ROW, Step::kLetGoOfDown, 0, 0, false, true, false, false},
      {ROW, Step::kPeekRemove, WM_KEYUP, VK_DOWN, false, false, false, false},
  };
#undef ROW
  HWND w = MakeInputWindow(100, 100, 100, 100);
  Pump();
  InputLog().clear();
  // A second thread with a queue of its own, which reads no key.
  std::atomic<int> ask{0};
  std::atomic<int> answered{0};
  std::atomic<bool> otherShift{false}, otherDown{false};
  std::thread other([&] {
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);  // its queue
    for (int asked = 0; asked >= 0;) {
      const int now = ask.load();
      if (now == asked) {
        std::this_thread::yield();
        continue;
      }
      asked = now;
      otherShift = GetKeyState(VK_SHIFT) < 0;
      otherDown = GetKeyState(VK_DOWN) < 0;
      answered = asked;
    }
  });
  PelkoInjectKey(VK_LSHIFT, 0, TRUE, 0);
  PelkoInjectKey(VK_DOWN, 0, TRUE, 0);
  PelkoInjectKey(VK_LSHIFT, 0, FALSE, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    MSG msg{};
    switch (row.step) {
      case Step::kNone: break;
      case Step::kGet: ASSERT_GT(GetMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST), 0); break;
      case Step::kPeekRemove: ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)); break;
      case Step::kPeekKeep: ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)); break;
      case Step::kPostAndGet:
        PostMessageW(w, row.message, row.key, 0);
        ASSERT_GT(GetMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST), 0);
        break;
      case Step::kLetGoOfDown: PelkoInjectKey(VK_DOWN, 0, FALSE, 0); break;
    }
    if (row.message != 0) {
      EXPECT_EQ(msg.message, row.message);
      EXPECT_EQ(msg.wParam, row.key);
    }
    EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, row.shift);
    EXPECT_EQ(GetKeyState(VK_DOWN) < 0, row.down);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) < 0, row.asyncShift);
    EXPECT_EQ(GetAsyncKeyState(VK_DOWN) < 0, row.asyncDown);
    ask = row.line;
    while (answered != row.line) std::this_thread::yield();
    EXPECT_FALSE(otherShift) << "another thread's key state moved";
    EXPECT_FALSE(otherDown) << "another thread's key state moved";
  }
  ask = -1;
  other.join();
  DestroyWindow(w);
}

// The menu key asks the window for its menu, at no point, as it comes up;
// Shift+F10 as F10 goes down, so that Shift let go before F10, as a key macro
// or a remote control sends it, still makes Shift+F10. F10 that went down
// alone takes the menu bar as it comes up; one that went down with Shift
// does not.
TEST_F(Keyboard, TheMenuKeyAndShiftF10AskForTheMenuHoweverQuickAndF10AloneTakesTheBar) {
  struct Row {
    int line;
    std::vector<KeyStep> steps;
    UINT askedAfter;  // the key message the menu is asked for right after; 0: not asked
    WPARAM askedAfterKey;
    bool bar;  // F10 took the menu bar
  };
#define ROW __LINE__
  const Row rows[] = {
      {ROW, {{VK_APPS, true}, {VK_APPS, false}}, WM_KEYUP, VK_APPS, false},
      {ROW, {{VK_LSHIFT, true}, {VK_F10, true}, {VK_F10, false}, {VK_LSHIFT, false}}, WM_SYSKEYDOWN, VK_F10, false},
      {ROW, {{VK_RSHIFT, true}, {VK_F10, true}, {VK_RSHIFT, false}, {VK_F10, false}}, WM_SYSKEYDOWN, VK_F10, false},
      {ROW, {{VK_LSHIFT, true}, {VK_LSHIFT, false}, {VK_F10, true}, {VK_F10, false}}, 0, 0, true},
      {ROW, {{VK_F10, true}, {VK_F10, false}}, 0, 0, true},
  };
#undef ROW
  HWND w = MakeInputWindow(100, 100, 100, 100);
  Pump();
  InputLog().clear();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    for (const KeyStep& s : row.steps) PelkoInjectKey(s.key, 0, s.down, 0);
    Pump();
    const std::vector<Seen> seen =
        TakeLogged({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CONTEXTMENU, WM_SYSCOMMAND});
    int asked = 0, bars = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].message == WM_SYSCOMMAND) bars += seen[i].wParam == SC_KEYMENU;
      if (seen[i].message != WM_CONTEXTMENU) continue;
      ++asked;
      EXPECT_EQ(seen[i].hwnd, w);
      EXPECT_EQ(seen[i].wParam, (WPARAM)w);
      EXPECT_EQ(seen[i].lParam, MAKELPARAM(-1, -1)) << "the menu is asked for at a point";
      ASSERT_GT(i, 0u);
      EXPECT_EQ(seen[i - 1].message, row.askedAfter) << "the menu is asked for after another message";
      EXPECT_EQ(seen[i - 1].wParam, row.askedAfterKey) << "the menu is asked for after another key";
    }
    EXPECT_EQ(asked, row.askedAfter != 0 ? 1 : 0) << "times the menu was asked for";
    EXPECT_EQ(bars, row.bar ? 1 : 0) << "times F10 took the menu bar";
  }
  DestroyWindow(w);
}

TEST_F(Keyboard, AKeyLetGoAfterItsWindowWentIsNotLeftHeld) {
  HWND w = MakeInputWindow(100, 100, 100, 100);
  SetFocus(w);
  PelkoInjectKey(VK_LMENU, 0, TRUE, 0);
  PelkoInjectKey(VK_LSHIFT, 0, TRUE, 0);
  Pump();
  ASSERT_LT(GetKeyState(VK_MENU), 0);
  DestroyWindow(w);  // no focus and no active window are left
  PelkoInjectKey(VK_LMENU, 0, FALSE, 0);
  PelkoInjectKey(VK_LSHIFT, 0, FALSE, 0);
  Pump();
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  EXPECT_GE(GetKeyState(VK_LMENU), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
}

struct AccelRow {
  UINT key;
  std::vector<UINT> held;
  int command;  // -1: the key arrives as itself
  int line;
};
#define ROW(...) AccelRow{__VA_ARGS__, __LINE__}

TEST_F(Keyboard, AcceleratorTable128TakesItsKeysAndLeavesTheOthers) {
  const AccelRow rows[] = {
      ROW(VK_SPACE, {}, 32842),
      ROW('O', {VK_LCONTROL}, 32823),
      ROW('2', {VK_LCONTROL, VK_LMENU}, 32773),
      ROW(VK_RETURN, {VK_LMENU}, 32775),
      ROW(VK_RETURN, {VK_RCONTROL}, 32963),
      ROW(VK_RETURN, {}, 32870),
      ROW('A', {VK_LCONTROL, VK_LMENU, VK_LSHIFT}, 32845),
      ROW('X', {VK_LMENU}, 57665),
      ROW(VK_ESCAPE, {}, 32840),
      ROW('S', {}, 32777),
      ROW('S', {VK_LCONTROL}, 32838),
      ROW(VK_UP, {VK_LCONTROL}, 32880),
      ROW(VK_LEFT, {VK_RMENU}, 32853),
      ROW(VK_RIGHT, {}, 32783),
      ROW(VK_F10, {}, 32832),
      // Not in the table, or not with these modifiers: the window's own key handlers get them.
      ROW('S', {VK_LSHIFT}, -1),
      ROW(VK_UP, {}, -1),
      ROW(VK_DOWN, {}, -1),
      ROW(VK_F8, {}, -1),
      ROW(VK_PAUSE, {}, -1),
      ROW('O', {VK_LCONTROL, VK_LSHIFT}, -1),
  };
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(128));
  ASSERT_NE(table, nullptr);
  HWND w = MakeInputWindow(100, 100, 100, 100);
  for (const AccelRow& row : rows) {
    SCOPED_TRACE(row.line);
    Tap(row.key, row.held);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAcceleratorW(w, table, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    auto commands = TakeLogged({WM_COMMAND, WM_KEYDOWN, WM_SYSKEYDOWN});
    std::vector<Seen> of;
    for (const Seen& s : commands)
      if (s.message == WM_COMMAND || s.wParam == row.key) of.push_back(s);
    ASSERT_EQ(of.size(), 1u);
    if (row.command >= 0) {
      EXPECT_EQ(of[0].message, (UINT)WM_COMMAND);
      EXPECT_EQ(of[0].wParam, MAKEWPARAM(row.command, 1));
    } else {
      EXPECT_NE(of[0].message, (UINT)WM_COMMAND);
    }
  }
  DestroyAcceleratorTable(table);
  DestroyWindow(w);
}
#undef ROW

TEST_F(Keyboard, KeysGoToTheFocusAndNeverToADisabledWindow) {
  HWND parent = MakeInputWindow(100, 100, 300, 200);
  HWND first = MakeInputWindow(10, 10, 50, 20, parent);
  HWND second = MakeInputWindow(10, 40, 50, 20, parent);
  Pump();
  InputLog().clear();
  EXPECT_EQ(SetFocus(first), parent);
  EXPECT_EQ(GetFocus(), first);
  EXPECT_EQ(TakeMessages({WM_KILLFOCUS, WM_SETFOCUS}), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
  // Type-ahead follows the focus as it moves: the Tab handler moves it on.
  SetInputHook([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    if (message == WM_KEYDOWN && wParam == VK_TAB && hwnd == first) SetFocus(second);
    return false;
  });
  Tap(VK_TAB);
  Tap('Z');
  Pump();
  auto seen = TakeLogged({WM_KEYDOWN, WM_KILLFOCUS, WM_SETFOCUS});
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].hwnd, first);
  EXPECT_EQ(seen[1].hwnd, first);
  EXPECT_EQ(seen[1].message, (UINT)WM_KILLFOCUS);
  EXPECT_EQ(seen[1].wParam, (WPARAM)second);
  EXPECT_EQ(seen[2].hwnd, second);
  EXPECT_EQ(seen[2].message, (UINT)WM_SETFOCUS);
  EXPECT_EQ(seen[3].hwnd, second);
  EXPECT_EQ(seen[3].wParam, (WPARAM)'Z');
  SetInputHook(nullptr);

  // Disabling the focus window takes the focus away; a disabled window cannot take it.
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(second), nullptr);
  Tap('Y');
  Pump();
  auto keys = TakeLogged({WM_SYSKEYDOWN, WM_KEYDOWN});
  ASSERT_EQ(keys.size(), 1u);  // without a focus the active window hears system keys
  EXPECT_EQ(keys[0].hwnd, parent);
  EXPECT_EQ(keys[0].message, (UINT)WM_SYSKEYDOWN);

  // Hiding the focus window gives the focus back to its parent, where keys stay keys.
  SetFocus(first);
  ShowWindow(first, SW_HIDE);
  EXPECT_EQ(GetFocus(), parent);
  Tap('X');
  Pump();
  keys = TakeLogged({WM_SYSKEYDOWN, WM_KEYDOWN});
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].hwnd, parent);
  EXPECT_EQ(keys[0].message, (UINT)WM_KEYDOWN);
  DestroyWindow(parent);
}

TEST_F(Keyboard, ActivationMessagesComeInOrder) {
  HWND a = MakeInputWindow(100, 100, 100, 100);
  HWND b = MakeInputWindow(300, 100, 100, 100);
  EXPECT_EQ(GetForegroundWindow(), b);
  EXPECT_EQ(GetActiveWindow(), b);
  InputLog().clear();
  // A click on the window behind asks it, activates it, then clicks.
  Click(150, 150);
  Pump();
  auto seen = TakeLogged({WM_MOUSEACTIVATE, WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_LBUTTONDOWN});
  const std::vector<std::tuple<HWND, UINT, WPARAM>> expected = {
      {a, WM_MOUSEACTIVATE, (WPARAM)a}, {b, WM_NCACTIVATE, FALSE},     {b, WM_ACTIVATE, WA_INACTIVE},
      {a, WM_NCACTIVATE, TRUE},         {a, WM_ACTIVATE, WA_CLICKACTIVE}, {b, WM_KILLFOCUS, (WPARAM)a},
      {a, WM_SETFOCUS, (WPARAM)b},      {a, WM_LBUTTONDOWN, MK_LBUTTON}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].hwnd, std::get<0>(expected[i])) << i;
    EXPECT_EQ(seen[i].message, std::get<1>(expected[i])) << i;
    EXPECT_EQ(seen[i].wParam, std::get<2>(expected[i])) << i;
  }
  EXPECT_EQ(GetForegroundWindow(), a);
  // MA_NOACTIVATEANDEAT: neither activation nor the click.
  SetInputHook([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_MOUSEACTIVATE || hwnd != b) return false;
    result = MA_NOACTIVATEANDEAT;
    return true;
  });
  Click(350, 150);
  Pump();
  EXPECT_TRUE(TakeMessages({WM_ACTIVATE, WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(GetForegroundWindow(), a);
  SetInputHook(nullptr);
  DestroyWindow(a);
  DestroyWindow(b);
}

// The desktop moves the keyboard to another program and back: the window
// loses and regains activation and focus, and keys meanwhile go nowhere.
TEST_F(Keyboard, TheDesktopsFocusDeactivatesAndReactivates) {
  HWND a = MakeInputWindow(100, 100, 100, 100);
  HWND b = MakeInputWindow(300, 100, 100, 100);
  ASSERT_EQ(GetFocus(), b);
  InputLog().clear();
  ASSERT_TRUE(PelkoInjectFocus(nullptr));
  Pump();
  auto seen = TakeLogged({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS});
  const std::vector<std::tuple<HWND, UINT, WPARAM>> away = {
      {b, WM_NCACTIVATE, FALSE}, {b, WM_ACTIVATE, WA_INACTIVE}, {a, WM_ACTIVATEAPP, FALSE},
      {b, WM_ACTIVATEAPP, FALSE}, {b, WM_KILLFOCUS, 0}};
  ASSERT_EQ(seen.size(), away.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].hwnd, std::get<0>(away[i])) << i;
    EXPECT_EQ(seen[i].message, std::get<1>(away[i])) << i;
    EXPECT_EQ(seen[i].wParam, std::get<2>(away[i])) << i;
  }
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(PelkoInjectKey('A', 0, TRUE, 0));
  PelkoInjectKey('A', 0, FALSE, 0);
  EXPECT_FALSE(PelkoInjectFocus(nullptr));  // nothing left to deactivate

  // Back to the other window: the application and the window come back.
  ASSERT_TRUE(PelkoInjectFocus(a));
  Pump();
  EXPECT_EQ(TakeMessages({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetFocus(), a);
  DestroyWindow(a);
  DestroyWindow(b);
}

}  // namespace
