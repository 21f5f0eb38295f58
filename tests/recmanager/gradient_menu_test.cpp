// The gradient menu: its side bar's bands, where its windows go, which items
// a key names, and the menu windows driven by keys, with their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GradientMenu.h"
#include "MenuGeometry.h"
#include "base/base.h"
#include "golden_picture.h"
#include "kernel/clock.h"
#include "user/input_injection.h"
#include "user/menu_metrics.h"

namespace {

struct BandRow {
  int height;
  size_t bands;
  int bandHeight;
  int line;
};

TEST(GradientBandsTest, CoverTheStripFromBottomColourToTopColour) {
  const COLORREF top = RGB(0, 0, 0), bottom = RGB(255, 100, 100);
  const std::vector<BandRow> rows = {{1, 1, 1, __LINE__}, {127, 127, 1, __LINE__}, {128, 128, 1, __LINE__},
                                     {300, 150, 2, __LINE__}, {257, 129, 2, __LINE__}};
  for (const BandRow& r : rows) {
    const std::vector<GradientBand> bands = GradientBands(10, r.height, top, bottom);
    ASSERT_EQ(bands.size(), r.bands) << "row at line " << r.line;
    EXPECT_EQ(bands.front().height, r.bandHeight) << "row at line " << r.line;
    // The first band lies at the bottom; the last reaches the top in the top colour.
    EXPECT_EQ(bands.front().y + bands.front().height, 10 + r.height) << "row at line " << r.line;
    EXPECT_EQ(bands.back().y, 10) << "row at line " << r.line;
    EXPECT_EQ(bands.back().color, top) << "row at line " << r.line;
    int covered = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
      covered += bands[i].height;
      if (i > 0) {
        EXPECT_EQ(bands[i].y + bands[i].height, bands[i - 1].y) << "row at line " << r.line;
      }
      EXPECT_LE(GetRValue(bands[i].color), 255 * (r.height - (int)i * r.bandHeight) / r.height + 1)
          << "row at line " << r.line;
    }
    EXPECT_EQ(covered, r.height) << "row at line " << r.line;
  }
  // Truncated steps: with H = 128 the bottom band is 255 - 255 / 128 = 254 red, 100 - 100 / 128 = 100 green.
  const std::vector<GradientBand> bands = GradientBands(0, 128, top, bottom);
  EXPECT_EQ(bands.front().color, RGB(254, 100, 100));
  EXPECT_EQ(bands[1].color, RGB(252, 99, 99));
}

struct PlaceRow {
  POINT at;
  POINT expected;
  int line;
};

TEST(MenuPlacementTest, TopLevelMenuStaysOnTheDesktopInEachCorner) {
  const RECT desktop{0, 0, 1920, 1080};
  const SIZE size{200, 120};
  const std::vector<PlaceRow> rows = {
      {{10, 10}, {10, 10}, __LINE__},          // top left: as given
      {{1900, 10}, {1700, 10}, __LINE__},      // top right: to the left
      {{10, 1070}, {10, 950}, __LINE__},       // bottom left: upwards
      {{1900, 1070}, {1700, 950}, __LINE__},   // bottom right: left and up
      {{-5, -10}, {0, 0}, __LINE__},           // above the top left corner: at the corner
  };
  for (const PlaceRow& r : rows) {
    const POINT p = PlaceTopLevelMenu(r.at, size, desktop);
    EXPECT_EQ(p.x, r.expected.x) << "row at line " << r.line;
    EXPECT_EQ(p.y, r.expected.y) << "row at line " << r.line;
  }
}

TEST(MenuPlacementTest, SubmenuTakesTheFirstOfFourPositionsThatFits) {
  const RECT desktop{0, 0, 1920, 1080};
  const SIZE size{200, 120};
  struct Row {
    RECT item;
    POINT expected;
    int line;
  };
  const std::vector<Row> rows = {
      {{100, 100, 300, 120}, {300, 100}, __LINE__},        // right, tops aligned
      {{100, 1000, 300, 1020}, {300, 900}, __LINE__},      // right, bottoms aligned
      {{1700, 100, 1900, 120}, {1500, 100}, __LINE__},     // left, tops aligned
      {{1700, 1000, 1900, 1020}, {1500, 900}, __LINE__},   // left, bottoms aligned
      {{1600, 100, 1720, 120}, {1400, 100}, __LINE__},     // touching the right edge does not fit
  };
  for (const Row& r : rows) {
    const POINT p = PlaceSubmenu(r.item, size, desktop);
    EXPECT_EQ(p.x, r.expected.x) << "row at line " << r.line;
    EXPECT_EQ(p.y, r.expected.y) << "row at line " << r.line;
  }
}

TEST(MnemonicTest, MatchesNoneOneOrSeveralItems) {
  const std::vector<CString> texts = {u"&Open", u"&Save", u"Save &as", u"Fish && chips", u"e&xit", u"&o again"};
  struct Row {
    WCHAR key;
    std::vector<int> expected;
    int line;
  };
  const std::vector<Row> rows = {{u'q', {}, __LINE__},   {u'&', {}, __LINE__},        {u'c', {}, __LINE__},
                                 {u'X', {4}, __LINE__},  {u's', {1}, __LINE__},       {u'A', {2}, __LINE__},
                                 {u'o', {0, 5}, __LINE__}};
  for (const Row& r : rows) EXPECT_EQ(MnemonicMatches(texts, r.key), r.expected) << "row at line " << r.line;
  EXPECT_EQ(WithoutMnemonicMarks(u"Fish && &chips&"), CString(u"Fish & chips"));
}

// A window that owns the menus and hears what they tell it.
class OwnerWindow : public CWnd {
 public:
  OwnerWindow() { CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr); }
  ~OwnerWindow() override { DestroyWindow(); }
  std::vector<UINT> commands;
  std::vector<WPARAM> menuChars;
  LRESULT answerMenuChar = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    if (message == WM_MENUCHAR) {
      menuChars.push_back(wParam);
      return answerMenuChar;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Steps run one per timer tick inside the menus' own loops.
std::vector<std::function<void()>>* g_steps = nullptr;
size_t g_step = 0;
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_steps == nullptr || g_step >= g_steps->size()) {
    KillTimer(nullptr, id);
    return;
  }
  (*g_steps)[g_step++]();
}

std::vector<HWND> MenuWindows() {
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        WCHAR name[32] = {};
        GetClassNameW(window, name, 32);
        if (std::u16string(name) == u"BitmapMenu" && IsWindowVisible(window))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      (LPARAM)&found);
  return found;
}

// The item bar of the open menu window at a level (0 the top-level menu,
// which lies left of its submenu here).
HWND ItemBar(size_t level = 0) {
  std::vector<HWND> windows = MenuWindows();
  std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return level < windows.size() ? GetWindow(windows[level], GW_CHILD) : nullptr;
}

void Key(UINT key) {
  PelkoInjectKey(key, 0, TRUE, 0);
  PelkoInjectKey(key, 0, FALSE, 0);
}

// Compares a window's picture with golden/<name>.png.
void ExpectPicture(HWND window, const std::string& name) {
  UpdateWindow(window);
  ExpectWindowLikeGolden(window, std::string(RMAN_GOLDEN) + "/" + name + ".png",
                         std::string(std::getenv("HOME")) + "/" + name + ".png");
}

class GradientMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    m_menu = CreatePopupMenu();
    m_sub = CreatePopupMenu();
    AppendMenuW(m_sub, MF_STRING, 201, u"&First");
    AppendMenuW(m_sub, MF_STRING | MF_CHECKED, 202, u"&Second");
    AppendMenuW(m_menu, MF_POPUP, (UINT_PTR)m_sub, u"&More");
    AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(m_menu, MF_STRING, 101, u"&Start");
    AppendMenuW(m_menu, MF_STRING | MF_GRAYED, 102, u"&Grey");
    AppendMenuW(m_menu, MF_STRING, 103, u"&Stop");
  }
  void TearDown() override {
    DestroyMenu(m_menu);
    g_steps = nullptr;
  }
  // Shows the menu at (200, 200) and runs the steps inside its loop, one each 50 ms.
  void Run(std::vector<std::function<void()>> steps) {
    steps.push_back([] { Key(VK_ESCAPE); });  // whatever is left open closes
    g_steps = &steps;
    g_step = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, RunStep);
    CGradientMenu menu(24, TRUE, nullptr);
    menu.Attach(m_menu);
    menu.SetGradient(RGB(0, 0, 0), RGB(255, 100, 100), u"Pelko", RGB(255, 255, 255));
    EXPECT_TRUE(menu.TrackPopup(200, 200, &m_owner, nullptr));
    menu.Detach();
    KillTimer(nullptr, timer);
    g_steps = nullptr;
  }

  OwnerWindow m_owner;
  HMENU m_menu = nullptr;
  HMENU m_sub = nullptr;
};

}  // namespace

TEST_F(GradientMenuTest, EscapeClosesEveryLevelAndLeftClosesOne) {
  size_t openAfterRight = 0, openAfterLeft = 0;
  Run({[] { Key(VK_DOWN); },
       [] { Key(VK_RIGHT); },
       [&] { openAfterRight = MenuWindows().size(); },
       [] { Key(VK_LEFT); },
       [&] { openAfterLeft = MenuWindows().size(); },
       [] { Key(VK_RIGHT); },
       [] { Key(VK_ESCAPE); }});
  EXPECT_EQ(openAfterRight, 2u);
  EXPECT_EQ(openAfterLeft, 1u);
  EXPECT_TRUE(MenuWindows().empty());
  EXPECT_TRUE(m_owner.commands.empty());
}

TEST_F(GradientMenuTest, MnemonicsChooseAskTheOwnerOrStepThroughMatches) {
  int hotAfterFirstS = -1, hotAfterSecondS = -1;
  Run({[] { Key('S'); },  // "&Start" and "&Stop" both match: the first becomes hot
       [&] { hotAfterFirstS = (int)SendMessageW(ItemBar(), TB_GETHOTITEM, 0, 0); },
       [] { Key('S'); },
       [&] { hotAfterSecondS = (int)SendMessageW(ItemBar(), TB_GETHOTITEM, 0, 0); },
       [] { Key('Q'); },  // no item: the owner is asked
       [] { Key('M'); },  // one item with a submenu: it opens
       [] { Key('S'); }});  // one item in the submenu: chosen
  EXPECT_EQ(hotAfterFirstS, 2);
  EXPECT_EQ(hotAfterSecondS, 4);
  ASSERT_EQ(m_owner.menuChars.size(), 1u);
  EXPECT_EQ(m_owner.menuChars[0], MAKEWPARAM(u'q', MF_POPUP));
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(m_owner.commands, std::vector<UINT>{202});
}

TEST_F(GradientMenuTest, PicturesOfTheMenuAndItsSubmenu) {
  Run({[] { Key(VK_DOWN); },
       [] { Key(VK_RIGHT); },
       [] {
         const std::vector<HWND> windows = MenuWindows();
         ASSERT_EQ(windows.size(), 2u);
         RECT a, b;
         GetWindowRect(windows[0], &a);
         GetWindowRect(windows[1], &b);
         ExpectPicture(a.left < b.left ? windows[0] : windows[1], "menu");
         ExpectPicture(a.left < b.left ? windows[1] : windows[0], "submenu");
       }});
}

TEST_F(GradientMenuTest, HoverOpensTheSubmenuAndAClickChoosesAnItem) {
  size_t openAfterHover = 0;
  POINT start{}, second{};
  auto center = [](HWND bar, int index) {
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar, &p);
    return p;
  };
  Run({[&] {
         const POINT more = center(ItemBar(), 0);
         PelkoInjectMouseMove(more.x, more.y);
       },
       [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},  // the hover time passes
       [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
       [&] { openAfterHover = MenuWindows().size(); },
       [&] {
         // A press on a grey item does nothing; on "&Second" of the submenu it chooses.
         const std::vector<HWND> windows = MenuWindows();
         ASSERT_EQ(windows.size(), 2u);
         const HWND top = ItemBar();
         start = center(top, 3);
         PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, start.x, start.y);
         PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, start.x, start.y);
       },
       [&] {
         ASSERT_EQ(MenuWindows().size(), 2u);
         second = center(ItemBar(1), 1);
         PelkoInjectMouseMove(second.x, second.y);
       },
       [&] {
         PelkoInjectMouseButton(PELKO_BUTTON_LEFT, TRUE, second.x, second.y);
         PelkoInjectMouseButton(PELKO_BUTTON_LEFT, FALSE, second.x, second.y);
       }});
  EXPECT_EQ(openAfterHover, 2u);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(m_owner.commands, std::vector<UINT>{202});
  EXPECT_TRUE(MenuWindows().empty());
}
