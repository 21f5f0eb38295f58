// The frame and caption of windows: how much room each style takes, for
// top-level windows and children alike, the client area kept at the
// template's size inside it, the parts the pointer finds there, moving by the
// caption, the close box, the caption's icon, the menu bar by mouse and
// keyboard, and the pictures.
#include "dialog_test_support.h"
#include "dialogs_test_ids.h"
#include "resources/menu_bar_layout.h"
#include "user/non_client.h"

namespace {

struct FrameRow {
  int line;
  DWORD style, exStyle;
  RECT frame;  // widths: left, top, right, bottom
};
#define ROW(...) FrameRow{__LINE__, __VA_ARGS__}

TEST(NonClient, EachStyleTakesItsFrameAroundTheClientArea) {
  const FrameRow rows[] = {
      ROW(WS_POPUP, 0, {0, 0, 0, 0}),
      ROW(WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}),
      ROW(WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}),
      ROW(WS_POPUP | WS_THICKFRAME, 0, {4, 4, 4, 4}),
      ROW(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, {3, 22, 3, 3}),
      ROW(WS_OVERLAPPEDWINDOW, 0, {4, 23, 4, 4}),
      ROW(WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}),
      // Children take the room their styles ask for, as top-level windows do.
      ROW(WS_CHILD, 0, {0, 0, 0, 0}),
      ROW(WS_CHILD | WS_BORDER, 0, {1, 1, 1, 1}),
      ROW(WS_CHILD | WS_DLGFRAME, 0, {3, 3, 3, 3}),
      ROW(WS_CHILD | WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 4, 4}),
      ROW(WS_CHILD | WS_BORDER | WS_THICKFRAME, 0, {4, 4, 4, 4}),
  };
  for (const FrameRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    RECT adjusted{100, 100, 200, 150};
    ASSERT_TRUE(AdjustWindowRectEx(&adjusted, row.style, FALSE, row.exStyle));
    EXPECT_EQ(100 - adjusted.left, row.frame.left);
    EXPECT_EQ(100 - adjusted.top, row.frame.top);
    EXPECT_EQ(adjusted.right - 200, row.frame.right);
    EXPECT_EQ(adjusted.bottom - 150, row.frame.bottom);

    // A window of that style gets the same client area from WM_NCCALCSIZE.
    HWND parent = (row.style & WS_CHILD) ? CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 300, 300, nullptr,
                                                           nullptr, nullptr, nullptr)
                                         : nullptr;
    HWND w = CreateWindowExW(row.exStyle, u"Static", u"", row.style, 10, 20, 100, 50, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 100 - row.frame.left - row.frame.right);
    EXPECT_EQ(client.bottom, 50 - row.frame.top - row.frame.bottom);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(origin.x - r.left, row.frame.left);
    EXPECT_EQ(origin.y - r.top, row.frame.top);
    DestroyWindow(parent ? parent : w);
  }
}

// A window that answers WM_NCCALCSIZE itself, as skinned windows do: its
// whole rectangle is client area, caption style or not.
LRESULT CALLBACK FramelessProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCCALCSIZE) return 0;
  return DefWindowProcW(h, m, w, l);
}

TEST(NonClient, AWindowAnsweringTheSizeQuestionDecidesItsClientArea) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = FramelessProc;
  wc.lpszClassName = u"NonClientFrameless";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"NonClientFrameless", u"", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 120, 80,
                           nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 120);
  EXPECT_EQ(client.bottom, 80);
  DestroyWindow(w);
}

class Framed : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_FRAMED), nullptr, RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    Pump(dialog);
    GetWindowRect(dialog, &window);
  }
  void TearDown() override {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    DialogTest::TearDown();
  }
  // A point of the window, on the screen.
  POINT At(int x, int y) const { return POINT{window.left + x, window.top + y}; }
  int HitAt(int x, int y) const {
    const POINT p = At(x, y);
    return (int)SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  }
  void Drag(POINT from, POINT to) {
    PelkoInjectMouseMove(from.x, from.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, from.x, from.y);
    PelkoInjectMouseMove(to.x, to.y);
    PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, to.x, to.y);
    Pump(dialog);
  }
  HWND dialog = nullptr;
  RECT window{};
};

TEST_F(Framed, TheTemplateSizeIsTheClientAreaInsideCaptionAndFrame) {
  RECT client;
  GetClientRect(dialog, &client);
  RECT expected{0, 0, 120, 50};
  MapDialogRect(dialog, &expected);
  EXPECT_EQ(client.right, expected.right);
  EXPECT_EQ(client.bottom, expected.bottom);
  EXPECT_EQ(window.right - window.left, client.right + 6);
  EXPECT_EQ(window.bottom - window.top, client.bottom + 22 + 3);
  // The template's place is the client area's place.
  RECT place{20, 30, 0, 0};
  MapDialogRect(dialog, &place);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(origin.x, place.left);
  EXPECT_EQ(origin.y, place.top);
  // Controls are placed in the client area.
  RECT ok, okUnits{6, 30, 0, 0};
  MapDialogRect(dialog, &okUnits);
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  EXPECT_EQ(ok.left - origin.x, okUnits.left);
  EXPECT_EQ(ok.top - origin.y, okUnits.top);
}

TEST_F(Framed, ThePointerFindsTheFrameCaptionCloseBoxAndClient) {
  const int width = window.right - window.left;
  const struct {
    int line;
    POINT at;
    int hit;
  } rows[] = {
      {__LINE__, {1, 1}, HTBORDER},
      {__LINE__, {width - 1, 30}, HTBORDER},
      {__LINE__, {40, 10}, HTCAPTION},
      {__LINE__, {40, 21}, HTCAPTION},  // the line under the bar
      {__LINE__, {width - 3 - 2 - 8, 3 + 2 + 7}, HTCLOSE},
      {__LINE__, {width - 3 - 1, 3 + 2 + 7}, HTCAPTION},  // right of the box
      {__LINE__, {40, 22}, HTCLIENT},
      {__LINE__, {width, 10}, HTNOWHERE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    EXPECT_EQ(HitAt(row.at.x, row.at.y), row.hit);
  }
}

TEST_F(Framed, DraggingTheCaptionMovesTheDialog) {
  Drag(At(40, 10), At(70, 30));
  RECT moved;
  GetWindowRect(dialog, &moved);
  EXPECT_EQ(moved.left, window.left + 30);
  EXPECT_EQ(moved.top, window.top + 20);
  EXPECT_EQ(moved.right - moved.left, window.right - window.left);
  EXPECT_TRUE(Notifications().empty());
}

TEST_F(Framed, TheCloseBoxCancelsWhenLetGoOverIt) {
  const int width = window.right - window.left;
  const POINT box = At(width - 13, 12);
  // Let go elsewhere: nothing.
  Drag(box, At(40, 40));
  EXPECT_TRUE(Notifications().empty());
  EXPECT_TRUE(IsWindow(dialog));
  // With Cancel disabled the close box does nothing either.
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  Drag(box, box);
  EXPECT_TRUE(Notifications().empty());
  EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
  Drag(box, box);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDCANCEL, BN_CLICKED}}));
}

TEST_F(Framed, IconsAreKeptPerKind) {
  HICON small = reinterpret_cast<HICON>(0x1234), big = reinterpret_cast<HICON>(0x5678);
  EXPECT_EQ(SendMessageW(dialog, WM_SETICON, ICON_BIG, (LPARAM)big), 0);
  EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), (LRESULT)big);
  EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(SendMessageW(dialog, WM_SETICON, ICON_SMALL, (LPARAM)small), 0);
  EXPECT_EQ(SendMessageW(dialog, WM_SETICON, ICON_BIG, 0), (LRESULT)big);
  EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), (LRESULT)small);
}

// The window's own icon shows at the caption's left, small where it has one,
// and answers HTSYSMENU; the title moves right of it.
TEST_F(Framed, TheIconShowsAtTheCaptionsLeft) {
  HINSTANCE program = GetModuleHandleW(nullptr);
  HICON big = LoadIconW(program, MAKEINTRESOURCEW(IDI_CAPTION));
  HICON small = (HICON)LoadImageW(program, MAKEINTRESOURCEW(IDI_CAPTION), IMAGE_ICON, 16, 16, 0);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(HitAt(3 + 2 + 8, 3 + 1 + 8), HTCAPTION);  // no icon yet: caption
  SendMessageW(dialog, WM_SETICON, ICON_BIG, (LPARAM)big);
  EXPECT_EQ(HitAt(3 + 2 + 8, 3 + 1 + 8), HTSYSMENU);
  EXPECT_EQ(HitAt(3 + 2 + 16 + 2, 10), HTCAPTION);
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, (LPARAM)small);
  ExpectLooksLike(dialog, "framed_icon");
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, 0);
  SendMessageW(dialog, WM_SETICON, ICON_BIG, 0);
  EXPECT_EQ(HitAt(3 + 2 + 8, 3 + 1 + 8), HTCAPTION);
  ExpectLooksLike(dialog, "framed_active");  // gone again at once
}

// Children and popups with frame styles get their frame drawn outside their
// client area, as top-level windows do: a captioned child, a sizing child, a
// bordered child and a bordered child control.
TEST_F(Framed, ChildWindowsGetTheFrameTheirStylesAskFor) {
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 260, 120, nullptr,
                                nullptr, nullptr, nullptr);
  const struct {
    DWORD style;
    RECT place;
    LPCWSTR title;
  } children[] = {
      {WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, {8, 8, 128, 68}, u"子ウィンドウ"},
      {WS_CHILD | WS_VISIBLE | WS_THICKFRAME, {136, 8, 252, 68}, u""},
      {WS_CHILD | WS_VISIBLE | WS_BORDER, {8, 76, 128, 112}, u""},
      {WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, {136, 84, 252, 104}, u"枠のある編集欄"},
  };
  for (const auto& child : children) {
    const RECT& r = child.place;
    HWND w = CreateWindowExW(0, child.style & ES_AUTOHSCROLL ? u"Edit" : u"Static", child.title, child.style, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    SendMessageW(w, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
  }
  ExpectLooksLike(parent, "child_frames");
  DestroyWindow(parent);
}

TEST_F(Framed, CaptionActiveAndInactiveInTheClassicLook) {
  ExpectLooksLike(dialog, "framed_active");
  HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 600, 600, 20, 20, nullptr, nullptr, nullptr,
                               nullptr);
  PelkoInjectFocus(other);
  Pump(dialog);
  ExpectLooksLike(dialog, "framed_inactive");
  DestroyWindow(other);
  // A new title shows at once.
  SetWindowTextW(dialog, u"A much longer title than the caption has room for, cut with an ellipsis");
  ExpectLooksLike(dialog, "framed_long_title");
}

// A template's menu field: the dialog gets that menu as its bar, between the
// caption and the client area; a click on an item chooses it or opens its
// submenu; the menu goes with the dialog.
TEST_F(Framed, ATemplatesMenuIsTheDialogsMenuBar) {
  HWND menued = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MENUED), nullptr, RecordingDialogProc, 0);
  ASSERT_NE(menued, nullptr);
  ShowWindow(menued, SW_SHOW);
  Pump(menued);
  HMENU menu = GetMenu(menued);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  RECT client, r;
  GetClientRect(menued, &client);
  GetWindowRect(menued, &r);
  RECT expected{0, 0, 120, 40};
  MapDialogRect(menued, &expected);
  EXPECT_EQ(client.bottom, expected.bottom);
  EXPECT_EQ(r.bottom - r.top, client.bottom + 3 + 19 + 19 + 3);  // frame, caption, bar, frame
  RECT adjusted = expected;
  AdjustWindowRectEx(&adjusted, GetWindowLongW(menued, GWL_STYLE), TRUE, GetWindowLongW(menued, GWL_EXSTYLE));
  EXPECT_EQ(adjusted.bottom - adjusted.top, r.bottom - r.top);
  const POINT bar{r.left + 10, r.top + 3 + 19 + 9};
  EXPECT_EQ(SendMessageW(menued, WM_NCHITTEST, 0, MAKELPARAM(bar.x, bar.y)), HTMENU);
  ExpectLooksLike(menued, "framed_menu_bar");

  // "File" opens its submenu (the script chooses in it); "Help" is chosen at once.
  PelkoChooseMenuItem(IDM_EXIT);
  Click(menued, 10, -10);
  Pump(menued);
  SIZE file{};
  HDC dc = GetDC(menued);
  SelectObject(dc, (HFONT)GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32W(dc, u"File", 4, &file);
  ReleaseDC(menued, dc);
  Click(menued, 12 + file.cx + 10, -10);
  Pump(menued);
  EXPECT_EQ(Notifications(), (std::vector<Notification>{{IDM_EXIT, 0}, {IDM_HELP, 0}}));

  DestroyWindow(menued);
  EXPECT_FALSE(IsMenu(menu));

  // A menu the resources do not have fails the dialog.
  SetLastError(0);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MISSING_MENU), nullptr, RecordingDialogProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
}

// The menu bar by keyboard: F10 or Alt alone puts it on its first item,
// arrows move along the bar and open menus, Enter and mnemonics choose, Esc
// steps back, Alt leaves (and letting it go does not take the bar again).
// "File" holds Open and Exit, "Help" is a command.
class MenuBarKeys : public Framed {
 protected:
  void SetUp() override {
    Framed::SetUp();
    menued = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MENUED), nullptr, RecordingDialogProc, 0);
    ASSERT_NE(menued, nullptr);
    ShowWindow(menued, SW_SHOW);
    Pump(menued);
    Notifications().clear();
  }
  void TearDown() override {
    if (IsWindow(menued)) DestroyWindow(menued);
    Framed::TearDown();
  }
  // Plays the keys, then runs the queue; a bar still held after that fails
  // the case and is let go.
  void Play(const std::vector<std::pair<UINT, std::vector<UINT>>>& keys) {
    for (const auto& [key, held] : keys) Tap(key, held);
    static bool s_stuck;
    s_stuck = false;
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR id, DWORD) {
      s_stuck = true;
      KillTimer(nullptr, id);
      for (int i = 0; i < 3; ++i) Tap(VK_ESCAPE);
    });
    Pump(menued);
    KillTimer(nullptr, watchdog);
    EXPECT_FALSE(s_stuck) << "the bar was still held";
  }
  HWND menued = nullptr;
};

TEST_F(MenuBarKeys, KeysReachTheBarsCommands) {
  using Keys = std::vector<std::pair<UINT, std::vector<UINT>>>;
  const std::vector<UINT> alt{VK_MENU};
  const struct {
    int line;
    Keys keys;
    int chosen;  // 0: nothing
  } rows[] = {
      {__LINE__, {{VK_MENU, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_OPEN},
      {__LINE__, {{VK_F10, {}}, {VK_RETURN, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_EXIT},
      {__LINE__, {{VK_F10, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}}, IDM_HELP},
      {__LINE__, {{VK_MENU, {}}, {VK_LEFT, {}}, {VK_DOWN, {}}}, IDM_HELP},  // wraps; an item without a menu is chosen
      {__LINE__, {{'F', alt}, {'X', {}}}, IDM_EXIT},
      {__LINE__, {{'H', alt}}, IDM_HELP},
      {__LINE__, {{VK_MENU, {}}, {'F', {}}, {VK_RETURN, {}}}, IDM_OPEN},
      // From an open menu Right goes to the neighbour, which waits for Enter.
      {__LINE__, {{'F', alt}, {VK_RIGHT, {}}, {VK_RETURN, {}}}, IDM_HELP},
      // Left on File's menu goes to Help; on the bar again, Left and Down open File's menu.
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {VK_LEFT, {}}, {VK_LEFT, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_OPEN},
      // Esc closes the menu back to the bar, a second Esc leaves it.
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {VK_ESCAPE, {}}, {VK_RIGHT, {}}, {VK_RETURN, {}}}, IDM_HELP},
      {__LINE__, {{VK_MENU, {}}, {VK_ESCAPE, {}}, {VK_DOWN, {}}}, 0},
      // Alt leaves from the bar and from a menu; letting it go does not take the bar again.
      {__LINE__, {{VK_MENU, {}}, {VK_MENU, {}}, {VK_DOWN, {}}, {VK_DOWN, {}}}, 0},
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {VK_MENU, {}}, {VK_DOWN, {}}}, 0},
      {__LINE__, {{'Q', alt}, {VK_DOWN, {}}}, 0},  // no item has Q
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    Notifications().clear();
    Play(row.keys);
    const std::vector<Notification> want =
        row.chosen ? std::vector<Notification>{{row.chosen, 0}} : std::vector<Notification>{};
    EXPECT_EQ(Notifications(), want);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"#32768", nullptr), nullptr);
  }
}

// Once a menu of the bar was open, the pointer moving onto another item of
// the bar goes there: onto "Help" the menu closes with Help taken, back onto
// "File" its menu opens again, on no item. Before a menu opens, or on the
// item whose menu is open, the pointer changes nothing.
TEST_F(MenuBarKeys, ThePointerSlidesAlongTheBarOnceAMenuIsOpen) {
  RECT r{};
  GetWindowRect(menued, &r);
  RECT bar = PelkoFramePartsFor((DWORD)GetWindowLongW(menued, GWL_STYLE), (DWORD)GetWindowLongW(menued, GWL_EXSTYLE),
                                r.right - r.left, r.bottom - r.top, true)
                 .menuBar;
  OffsetRect(&bar, r.left, r.top);
  const std::vector<RECT> items = pelko::resources::MenuBarItemRects(GetMenu(menued), bar);
  ASSERT_EQ(items.size(), 2u);
  const POINT file{(items[0].left + items[0].right) / 2, (items[0].top + items[0].bottom) / 2};
  const POINT help{(items[1].left + items[1].right) / 2, (items[1].top + items[1].bottom) / 2};
  const POINT fileAgain{file.x + 2, file.y};
  struct Step {
    UINT key;    // 0: a pointer move
    POINT move;
  };
  const struct {
    int line;
    std::vector<Step> steps;
    int chosen;
  } rows[] = {
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {0, help}, {0, file}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_OPEN},
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {0, help}, {VK_RETURN, {}}}, IDM_HELP},
      // On File's own item the open menu stays as it is (Open, then Exit).
      {__LINE__, {{VK_F10, {}}, {VK_DOWN, {}}, {0, fileAgain}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_EXIT},
      // With no menu open yet the pointer leaves the bar where the keys put it.
      {__LINE__, {{VK_F10, {}}, {0, help}, {VK_DOWN, {}}, {VK_RETURN, {}}}, IDM_OPEN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "row at line " << row.line);
    PelkoInjectMouseMove(r.left + 5, r.bottom - 5);  // away from the bar
    Pump(menued);
    Notifications().clear();
    for (const Step& step : row.steps) {
      if (step.key != 0) {
        Tap(step.key);
      } else {
        // Shift, which neither takes, keeps the moves apart: moves in a row are merged into the last.
        PelkoInjectMouseMove(step.move.x, step.move.y);
        Tap(VK_SHIFT);
      }
    }
    Play({});
    const std::vector<Notification> want{{row.chosen, 0}};
    EXPECT_EQ(Notifications(), want);
    EXPECT_EQ(FindWindowExW(nullptr, nullptr, u"#32768", nullptr), nullptr);
  }
}

// The item the keyboard is on is highlighted while its menu is open.
TEST_F(MenuBarKeys, TheKeyboardsItemIsHighlighted) {
  static HWND s_menued;
  s_menued = menued;
  Tap(VK_F10);
  Tap(VK_RIGHT);
  const UINT_PTR look = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    ExpectLooksLike(s_menued, "framed_menu_bar_keyboard");
    Tap(VK_ESCAPE);
  });
  Pump(menued);
  KillTimer(nullptr, look);
  EXPECT_TRUE(Notifications().empty());
  ExpectLooksLike(menued, "framed_menu_bar");  // the highlight goes with the bar
}

}  // namespace
