// The real player program on the simulated tuner's station, on an X server of
// the test's own (under openbox in the _managed program). A person drags the
// main window by its picture to each edge and corner of the screen and opens
// what the player opens there: the option sheet (F2, also with the channel
// list hidden by F8), OPT's tooltip, the reservation list, its add dialog and
// the folder chooser; or names a file that cannot play or paths 250
// characters deep at start. Each window lies wholly on the screen, and the boxes'
// reasons can be read (their screenshots are kept). A tooltip goes with its
// tool: when OPT opens the sheet, and when the window hides to the tray. A
// menu opened by a right click on a bar button, a button of the full-screen
// panel or the picture stays while the pointer goes into it, with no tip
// over it, until an item is chosen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "first_start_support.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "screen_capture.h"

namespace {

// A tip shows after the double-click time the pointer rests on its tool, and
// goes by itself after ten of them.
constexpr int kTipDelayMs = 500;
constexpr int kTipOwnTimeMs = 10 * kTipDelayMs;

// Where the pointer goes in the main window as the player lays it out for a
// station with the channel list docked, from its corners.
constexpr POINT kScanButtonFromBottomRight{69, 196};
constexpr POINT kTrayButtonFromTopRight{62, 12};
// Where the narrow window (the channel list hidden) has its bar's buttons,
// and the full-screen panel its own, from the top-left corner: the same row.
// At a button's right-hand edge (where a person pointed at OPT) the pointer
// is on the window around the button.
constexpr int kBarRowFromTop = 240;
constexpr int kStopX = 127, kRewindX = 156, kForwardX = 178, kRecordX = 204, kCaptureX = 227, kTimeShiftX = 251,
              kListX = 276, kOptionsX = 299;
constexpr int kPanelRowFromBottom = 25;
// The main window's width with the channel list hidden.
constexpr int kNarrowWidth = 341;

using app_test::WaitFor;

std::set<unsigned long> Ids(const std::vector<XPlace>& shown) {
  std::set<unsigned long> ids;
  for (const XPlace& r : shown) ids.insert(r.id);
  return ids;
}

// The windows shown now that were not before.
std::vector<XPlace> NewWindows(const std::set<unsigned long>& before) {
  std::vector<XPlace> added;
  for (const XPlace& r : ShownXWindows())
    if (!before.count(r.id)) added.push_back(r);
  return added;
}

bool OnTheScreen(const XPlace& r) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= kScreenWidth && r.y + r.height <= kScreenHeight;
}

std::string Describe(const std::vector<XPlace>& windows) {
  std::string text;
  for (const XPlace& r : windows)
    text += " " + std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
            std::to_string(r.y);
  return text;
}

// What a step opened, once it shows: the windows new since `before`.
std::vector<XPlace> Opened(const std::set<unsigned long>& before) {
  std::vector<XPlace> added;
  WaitFor([&] { return !(added = NewWindows(before)).empty(); }, kShowMs);
  // Settled where the player and the desktop put it.
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  return NewWindows(before);
}

void ExpectWhollyOnTheScreen(const std::vector<XPlace>& windows, const std::string& what) {
  EXPECT_FALSE(windows.empty()) << what << " did not open";
  for (const XPlace& r : windows) EXPECT_TRUE(OnTheScreen(r)) << what << " lies off the screen:" << Describe(windows);
}

// Where a person drags the window: flush with the screen's edges the row names.
struct Edge {
  const char* name;
  int across;  // -1 the left edge, 1 the right, 0 where it is
  int down;    // -1 the top edge, 1 the bottom, 0 where it is
  int line;
};
#define EDGE(name, across, down) Edge{name, across, down, __LINE__}

const Edge kEdges[] = {
    EDGE("right", 1, 0),         EDGE("bottom", 0, 1),     EDGE("left", -1, 0),    EDGE("top", 0, -1),
    EDGE("bottom_right", 1, 1),  EDGE("top_right", 1, -1), EDGE("top_left", -1, -1), EDGE("bottom_left", -1, 1),
};

// Drags the window by its picture until it is flush with the edges, in the
// middle of the screen along an edge; the window as it then lies.
XPlace DragTo(const Edge& edge) {
  const XPlace main = MainWindowOnScreen();
  const auto by = [](int where, int at, int size, int screen) {
    return where > 0 ? screen - (at + size) : where < 0 ? -at : (screen - size) / 2 - at;
  };
  const int dx = by(edge.across, main.x, main.width, kScreenWidth);
  const int dy = by(edge.down, main.y, main.height, kScreenHeight);
  const POINT from = main.FromTopLeft(kPictureFromTopLeft);
  PointerTo(from);
  Xdotool({"mousedown", "1"});
  PointerTo(POINT{from.x + dx / 2, from.y + dy / 2});
  PointerTo(POINT{from.x + dx, from.y + dy});
  Xdotool({"mouseup", "1"});
  XPlace moved;
  WaitFor([&] {
    moved = MainWindowOnScreen();
    return moved.x == main.x + dx && moved.y == main.y + dy;
  }, kShowMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  return MainWindowOnScreen();
}

class PlacementOnScreen : public PlayerOnScreen {
 protected:
  // A path of folders `depth` characters deep under the home, made.
  static std::string DeepFolder(size_t depth) {
    std::string path = std::string(std::getenv("HOME")) + "/録画";
    while (path.size() < depth) path += "/evening_programmes_folder";
    std::filesystem::create_directories(path);
    return path;
  }
  // Opens what `open` opens, holds it against the screen, keeps its picture
  // and closes it with `close`.
  void Check(const std::function<void()>& open, const std::string& what, const std::string& picture,
             const std::vector<std::string>& close = {"key", "Escape"}) {
    const std::set<unsigned long> before = Ids(ShownXWindows());
    open();
    const std::vector<XPlace> opened = Opened(before);
    ExpectWhollyOnTheScreen(opened, what);
    Screenshot(picture);
    Xdotool(close);
    EXPECT_TRUE(WaitFor([&] { return NewWindows(before).empty(); }, kShowMs)) << what << " did not close";
  }
};

}  // namespace

TEST_F(PlacementOnScreen, WhatThePlayerOpensLiesOnTheScreenWithTheWindowAtEachEdge) {
  WriteStationStartSettings(false);
  app_test::ShowChannelWindowAtStart(true);
  auto player = Start();
  XPlace atStart;
  ASSERT_TRUE(ShowsMainWindow(*player, atStart, kStartMs, kPauseMs));
  const std::string prefix = kManaged ? "managed_" : "plain_";

  for (const Edge& edge : kEdges) {
    SCOPED_TRACE(testing::Message() << "line " << edge.line << ": the window at the " << edge.name);
    const XPlace main = DragTo(edge);
    EXPECT_TRUE(edge.across <= 0 || main.x + main.width == kScreenWidth) << Describe({main});
    EXPECT_TRUE(edge.across >= 0 || main.x == 0) << Describe({main});
    EXPECT_TRUE(edge.down <= 0 || main.y + main.height == kScreenHeight) << Describe({main});
    EXPECT_TRUE(edge.down >= 0 || main.y == 0) << Describe({main});
    const std::string name = prefix + edge.name;

    Check([] { Xdotool({"key", "F2"}); }, "the option sheet", name + "_options");
    const std::vector<std::string> toPicture{"mousemove", "--sync", std::to_string(main.x + kPictureFromTopLeft.x),
                                             std::to_string(main.y + kPictureFromTopLeft.y)};
    Check([&] { PointerTo(main.FromBottomRight(kOptionsButtonFromBottomRight)); }, "OPT's tooltip",
          name + "_options_tip", toPicture);
    Check([&] { PointerTo(main.FromBottomRight(kScanButtonFromBottomRight)); }, "SCAN's tooltip",
          name + "_scan_tip", toPicture);
    // The reservation list, its add dialog (Tab, Space) and the folder
    // chooser of that (three Shift+Tabs from the channel to "...").
    const std::set<unsigned long> before = Ids(ShownXWindows());
    PointerTo(main.FromBottomRight(kReservationsButtonFromBottomRight));
    Xdotool({"click", "1"});
    ExpectWhollyOnTheScreen(Opened(before), "the reservation list");
    const std::set<unsigned long> withList = Ids(ShownXWindows());
    Xdotool({"key", "Tab", "space"});
    ExpectWhollyOnTheScreen(Opened(withList), "the reservation's add dialog");
    const size_t withAdd = ShownXWindows().size();
    Check([] { Xdotool({"key", "shift+Tab", "shift+Tab", "shift+Tab", "space"}); }, "the folder chooser",
          name + "_folder_chooser");
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return ShownXWindows().size() < withAdd; }, kShowMs)) << "the add dialog stays";
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return Ids(ShownXWindows()) == before; }, kShowMs)) << "the list stays";
  }

  // The issue's own steps: the channel list hidden (F8), the narrow window
  // at the right edge and in the bottom-right corner.
  Xdotool({"key", "F8"});
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  for (const Edge& edge : {EDGE("right", 1, 0), EDGE("bottom_right", 1, 1)}) {
    SCOPED_TRACE(testing::Message() << "line " << edge.line << ": the narrow window at the " << edge.name);
    DragTo(edge);
    Check([] { Xdotool({"key", "F2"}); }, "the option sheet", prefix + "narrow_" + edge.name + "_options");
  }

  EXPECT_TRUE(player->Running());
}

// A drag by the picture, by the title bar and by the control bar (between CC
// and the stop button) moves the window as far as the pointer went, in the
// narrow window (the channel list hidden) and in the wide one, each way.
TEST_F(PlacementOnScreen, ADragMovesTheWindowAsFarAsThePointer) {
  WriteStationStartSettings(false);
  app_test::ShowChannelWindowAtStart(false);
  auto player = Start();
  XPlace main;
  ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
  struct Row {
    int line;
    const char* grip;
    POINT at;  // from the window's top-left corner
    bool wide;
    int dx, dy;
  } const rows[] = {
      {__LINE__, "the picture", kPictureFromTopLeft, false, 40, 30},
      {__LINE__, "the picture", kPictureFromTopLeft, false, -40, -30},
      {__LINE__, "the title bar", {150, 10}, false, 40, 30},
      {__LINE__, "the control bar", {98, kBarRowFromTop}, false, -40, -30},
      {__LINE__, "the picture", kPictureFromTopLeft, true, 40, 30},
      {__LINE__, "the picture", kPictureFromTopLeft, true, -40, -30},
      {__LINE__, "the title bar", {150, 10}, true, -40, -30},
      {__LINE__, "the control bar", {98, kBarRowFromTop}, true, 40, 30},
  };
  const std::string prefix = kManaged ? "managed_" : "plain_";
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.grip << (row.wide ? ", wide" : ", narrow"));
    main = MainWindowOnScreen();
    if ((main.width > kNarrowWidth) != row.wide) {
      Xdotool({"key", "F8"});
      ASSERT_TRUE(WaitFor([&] { return (MainWindowOnScreen().width > kNarrowWidth) == row.wide; }, kShowMs))
          << "F8 did not " << (row.wide ? "show" : "hide") << " the channel list";
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      main = MainWindowOnScreen();
    }
    const POINT from = main.FromTopLeft(row.at);
    PointerTo(from);
    Xdotool({"mousedown", "1"});
    PointerTo(POINT{from.x + row.dx / 2, from.y + row.dy / 2});
    PointerTo(POINT{from.x + row.dx, from.y + row.dy});
    Xdotool({"mouseup", "1"});
    XPlace moved;
    WaitFor([&] { return (moved = MainWindowOnScreen()).x != main.x || moved.y != main.y; }, kShowMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    moved = MainWindowOnScreen();
    Screenshot(prefix + "drag_" + std::to_string(row.line));
    EXPECT_EQ(moved.x - main.x, row.dx) << "the window went " << moved.x - main.x << "," << moved.y - main.y;
    EXPECT_EQ(moved.y - main.y, row.dy) << "the window went " << moved.x - main.x << "," << moved.y - main.y;
  }
  EXPECT_TRUE(player->Running());
}

// A file that cannot play and paths 250 characters deep named at start: the
// playback error box and the boxes naming the paths lie wholly on the
// screen, their reasons wrapped onto it (look at the pictures).
TEST_F(PlacementOnScreen, BoxesNamingLongPathsLieOnTheScreen) {
  const std::string home = std::getenv("HOME");
  const std::string empty = home + "/empty.ksv";
  std::ofstream(empty, std::ios::trunc).close();
  const std::string deep = DeepFolder(250);
  const std::string iepg = deep + "/番組.tvpi";
  std::ofstream(iepg, std::ios::trunc) << "not an iEPG file\n";
  struct Row {
    int line;
    std::vector<std::string> arguments;
    const char* what;
  } const rows[] = {
      {__LINE__, {empty}, "playback_error_box"},
      {__LINE__, {deep + "/gone.ksv"}, "missing_file_box"},
      {__LINE__, {"/iEPG", iepg}, "bad_iepg_box"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(false);
    const std::set<unsigned long> before = Ids(ShownXWindows());
    auto player = Start(row.arguments);
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"#32770"); }, kStartMs))
        << "no box came: " << player->Errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    // The box, and the main window it came with.
    ExpectWhollyOnTheScreen(NewWindows(before), row.what);
    Screenshot(std::string(kManaged ? "managed_" : "plain_") + row.what);
    player->Signal(SIGTERM);
    int status = 0;
    EXPECT_TRUE(player->EndedWithin(kEndMs, status));
  }
}

// A tooltip goes with its tool: when OPT, clicked under its tip, opens the
// option sheet over the window, the tip goes long before its own time would
// take it; when the title bar's button, clicked at once, hides the window to
// the tray, no tip comes for the hidden window.
TEST_F(PlacementOnScreen, ATooltipGoesWithItsTool) {
  struct Case {
    int line;
    const char* name;
    bool tray;
    POINT (*button)(const XPlace&);
  } const cases[] = {
      {__LINE__, "OPT opens the sheet under its tip", false,
       [](const XPlace& main) { return main.FromBottomRight(kOptionsButtonFromBottomRight); }},
      {__LINE__, "the window hides to the tray at once", true,
       [](const XPlace& main) { return main.FromTopRight(kTrayButtonFromTopRight); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    WriteStationStartSettings(c.tray);
    app_test::ShowChannelWindowAtStart(true);
    auto player = Start();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    const std::set<unsigned long> before = Ids(ShownXWindows());
    const std::string picture =
        std::string(kManaged ? "managed_" : "plain_") + "tip_after_" + (c.tray ? "tray" : "options");
    if (!c.tray) {
      PointerTo(c.button(main));
      std::vector<XPlace> tip;
      ASSERT_TRUE(WaitFor([&] { return !(tip = NewWindows(before)).empty(); }, kShowMs)) << "no tip showed";
      const auto shown = std::chrono::steady_clock::now();
      Xdotool({"click", "1"});
      const bool gone = WaitFor([&] {
        const std::set<unsigned long> now = Ids(ShownXWindows());
        for (const XPlace& t : tip)
          if (now.count(t.id)) return false;
        return true;
      }, kShowMs);
      const auto after =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
      Screenshot(picture);
      EXPECT_TRUE(gone);
      EXPECT_LT(after.count(), kTipOwnTimeMs) << "the tip stayed over the sheet until its own time took it";
    } else {
      Xdotool({"mousemove", "--sync", std::to_string(c.button(main).x), std::to_string(c.button(main).y), "click",
               "1"});
      EXPECT_TRUE(WaitFor([&] { return !Ids(ShownXWindows()).count(main.id); }, kShowMs)) << "the window stayed";
      // Four times the delay after which a tip would have come.
      const bool tipCame = WaitFor([&] { return !NewWindows(before).empty(); }, 4 * kTipDelayMs);
      Screenshot(picture);
      EXPECT_FALSE(tipCame) << "a tip showed for the hidden window:" << Describe(NewWindows(before));
    }
    player->Signal(SIGTERM);
    int status = 0;
    EXPECT_TRUE(player->EndedWithin(kEndMs, status));
  }
}

namespace {

// The menu's item オプション (which opens the option sheet), from its top.
constexpr int kOptionsItemFromTop = 318;
// The colours of a tip's ground and of a menu's.
constexpr uint32_t kTipGround = 0xFFFFE1, kMenuGround = 0xF0F0F0;

// The menu that opened since `before`: the tall narrow one of the new windows
// (the full-screen panel rises as the pointer comes to the bottom).
XPlace MenuSince(const std::set<unsigned long>& before) {
  XPlace menu;
  WaitFor([&] {
    for (const XPlace& r : NewWindows(before))
      if (r.height > 100 && r.width < kScreenWidth / 2) menu = r;
    return menu.width > 0;
  }, kShowMs);
  return menu;
}

// The tips shown now that were not before: small new windows (the panel
// rises as the pointer comes to the bottom, and the menu is tall).
std::vector<XPlace> TipsSince(const std::set<unsigned long>& before) {
  std::vector<XPlace> tips;
  for (const XPlace& r : NewWindows(before))
    if (r.height < 40) tips.push_back(r);
  return tips;
}

}  // namespace

// The pointer rests on a button (until its tip shows, or a short while), a
// right click opens the menu with a corner at the pointer, and the pointer
// goes in small steps into it, onto オプション: the menu is still there, no
// tip lies over it (look at the pictures), and a click on the item opens the
// option sheet. In the narrow window, on the full-screen panel, and on the
// picture.
TEST_F(PlacementOnScreen, AMenuOpenedByARightClickStaysUntilAChoice) {
  WriteStationStartSettings(false);
  app_test::ShowChannelWindowAtStart(false);
  auto player = Start();
  XPlace main;
  ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
  Xdotool({"windowmove", std::to_string(main.id), "400", "300"});
  ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOnScreen()).x == 400 && main.y == 300; }, kShowMs))
      << Describe({main});
  const std::string prefix = kManaged ? "managed_" : "plain_";
  struct Row {
    int line;
    const char* name;
    bool fullScreen;
    bool tipFirst;  // the pointer rests until the button's tip shows
    POINT at;       // from the window's top-left corner, or the screen's bottom-left one in full screen
  } const rows[] = {
      {__LINE__, "bar_options_edge", false, false, {kOptionsX + 12, kBarRowFromTop + 2}},
      {__LINE__, "bar_stop_edge", false, false, {kStopX + 15, kBarRowFromTop + 2}},
      {__LINE__, "bar_rewind_edge", false, false, {kRewindX + 10, kBarRowFromTop + 2}},
      {__LINE__, "bar_forward_edge", false, false, {kForwardX + 11, kBarRowFromTop + 2}},
      {__LINE__, "bar_record_edge", false, false, {kRecordX + 11, kBarRowFromTop + 2}},
      {__LINE__, "bar_capture_edge", false, false, {kCaptureX + 11, kBarRowFromTop + 2}},
      {__LINE__, "bar_time_shift_edge", false, false, {kTimeShiftX + 11, kBarRowFromTop + 2}},
      {__LINE__, "bar_list_edge", false, false, {kListX + 11, kBarRowFromTop + 2}},
      {__LINE__, "bar_options", false, false, {kOptionsX, kBarRowFromTop}},
      {__LINE__, "bar_options_tip", false, true, {kOptionsX, kBarRowFromTop}},
      {__LINE__, "bar_rewind_tip", false, true, {kRewindX, kBarRowFromTop}},
      {__LINE__, "bar_capture", false, false, {kCaptureX, kBarRowFromTop}},
      {__LINE__, "picture", false, false, kPictureFromTopLeft},
      {__LINE__, "panel_options", true, false, {kOptionsX, kPanelRowFromBottom}},
      {__LINE__, "panel_options_tip", true, true, {kOptionsX, kPanelRowFromBottom}},
      {__LINE__, "panel_stop", true, false, {kStopX, kPanelRowFromBottom}},
      {__LINE__, "panel_time_shift_tip", true, true, {kTimeShiftX, kPanelRowFromBottom}},
  };
  bool fullScreen = false;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.name);
    if (row.fullScreen && !fullScreen) {
      PointerTo(main.FromTopLeft(kPictureFromTopLeft));
      Xdotool({"key", "alt+Return"});
      ASSERT_TRUE(WaitFor([&] { return ShownXWindow(main.id).width == kScreenWidth; }, kShowMs)) << "no full screen";
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      fullScreen = true;
    }
    const POINT button = row.fullScreen ? POINT{row.at.x, kScreenHeight - row.at.y} : main.FromTopLeft(row.at);
    // From the picture (the panel rises as the pointer comes to the bottom).
    PointerTo(row.fullScreen ? POINT{kScreenWidth / 2, kScreenHeight / 2} : main.FromTopLeft(kPictureFromTopLeft));
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    const std::set<unsigned long> before = Ids(ShownXWindows());
    PointerTo(button);
    if (row.tipFirst) {
      // A resting hand still moves a little: a tip that came due while the
      // panel was still rising under the pointer comes with the next move.
      int polls = 0;
      ASSERT_TRUE(WaitFor(
          [&] {
            if (!TipsSince(before).empty()) return true;
            if (++polls % 10 == 0) PointerTo(POINT{button.x + polls / 10 % 2, button.y});
            return false;
          },
          kShowMs))
          << "no tip showed";
    }
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool({"click", "3"});
    const XPlace menu = MenuSince(before);
    EXPECT_GT(menu.width, 0) << "no menu opened";
    if (menu.width == 0) continue;
    // At rest on the button past the time a tip comes due: none is up with the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTipDelayMs));
    EXPECT_TRUE(TipsSince(before).empty()) << "a tip is up with the menu at rest:" << Describe(TipsSince(before));
    // In small steps, a hand's pace, to the item's middle.
    const POINT item{menu.x + menu.width / 3, menu.y + kOptionsItemFromTop};
    for (int step = 1; step <= 20; ++step) {
      PointerTo(POINT{button.x + (item.x - button.x) * step / 20, button.y + (item.y - button.y) * step / 20});
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kTipDelayMs));
    const std::set<unsigned long> shown = Ids(ShownXWindows());
    EXPECT_TRUE(shown.count(menu.id)) << "the menu closed as the pointer went into it";
    EXPECT_TRUE(TipsSince(before).empty()) << "a tip is up in the menu:" << Describe(TipsSince(before));
    const std::string picture = prefix + "menu_" + row.name;
    Screenshot(picture);
    const ScreenPicture screen = CaptureScreen(s_x->Display(), kScreenWidth, kScreenHeight);
    int tipPixels = 0, menuPixels = 0;
    for (int y = std::max(menu.y, 0); y < std::min(menu.y + menu.height, kScreenHeight); ++y)
      for (int x = std::max(menu.x, 0); x < std::min(menu.x + menu.width, kScreenWidth); ++x) {
        tipPixels += screen.At(x, y) == kTipGround;
        menuPixels += screen.At(x, y) == kMenuGround;
      }
    EXPECT_EQ(tipPixels, 0) << "a tip is drawn over the menu (" << picture << ".png)";
    EXPECT_GT(menuPixels, menu.width * menu.height / 2) << "the menu is not drawn (" << picture << ".png)";
    if (!shown.count(menu.id)) continue;

    Xdotool({"click", "1"});
    XPlace sheet;
    EXPECT_TRUE(WaitFor([&] {
      for (const XPlace& r : NewWindows(shown))
        if (r.width > 200) sheet = r;
      return sheet.width > 0;
    }, kShowMs)) << "the choice did not open the option sheet";
    EXPECT_FALSE(Ids(ShownXWindows()).count(menu.id)) << "the menu stayed after the choice";
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return !Ids(ShownXWindows()).count(sheet.id); }, kShowMs)) << "the option sheet stayed";
  }
  EXPECT_TRUE(player->Running());
  player->Signal(SIGTERM);
  int status = 0;
  EXPECT_TRUE(player->EndedWithin(kEndMs, status));
}
