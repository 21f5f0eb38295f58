// The real player program on the simulated tuner's station, on an X server of
// the test's own (under openbox in the _managed program). A person drags the
// main window by its picture to each edge and corner of the screen and opens
// what the player opens there: the option sheet (F2, also with the channel
// list hidden by F8), OPT's tooltip, the reservation list, its add dialog and
// the folder chooser; or names a file that cannot play or paths 250
// characters deep at start. Each window lies wholly on the screen, and the boxes'
// reasons can be read (their screenshots are kept). A tooltip goes with its
// tool: when OPT opens the sheet, and when the window hides to the tray.
#include <gtest/gtest.h>
#include <signal.h>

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

namespace {

// A tip shows after the double-click time the pointer rests on its tool, and
// goes by itself after ten of them.
constexpr int kTipDelayMs = 500;
constexpr int kTipOwnTimeMs = 10 * kTipDelayMs;

// Where the pointer goes in the main window as the player lays it out for a
// station with the channel list docked, from its corners.
constexpr POINT kScanButtonFromBottomRight{69, 196};
constexpr POINT kTrayButtonFromTopRight{62, 12};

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
