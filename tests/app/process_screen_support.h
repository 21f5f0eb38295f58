// What the tests that run the real player program (PlayerProcess) on an X
// server of their own share: the screen's size, the pointer and keys by
// xdotool, the player's windows as its process publishes them and as the X
// server shows them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player_process.h"
#include "xvfb_session.h"

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// What every screen test of the player program waits and where it points,
// kept once so that the programs agree. A loaded machine starts programs
// slowly; the waits end as soon as things happen.
constexpr int kStartMs = 60000;
constexpr int kShowMs = 20000;
constexpr int kEndMs = 30000;
// What a person leaves between a step and the next.
constexpr int kPauseMs = 700;
// Where the pointer goes in the main window as the player lays it out for a
// station with the channel window docked: the picture, from the top-left
// corner; OPT and RES, from the bottom-right one.
constexpr POINT kPictureFromTopLeft{160, 100};
constexpr POINT kOptionsButtonFromBottomRight{282, 24};
constexpr POINT kReservationsButtonFromBottomRight{125, 77};

// An X window's id and place on the screen, and points in it.
struct XPlace {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  POINT FromTopLeft(POINT offset) const { return POINT{x + offset.x, y + offset.y}; }
  POINT FromTopRight(POINT offset) const { return POINT{x + width - offset.x, y + offset.y}; }
  POINT FromBottomRight(POINT offset) const { return POINT{x + width - offset.x, y + height - offset.y}; }
};
// "x,y widthxheight", for messages.
std::string Text(const XPlace& place);

void Xdotool(const std::vector<std::string>& args);
void PointerTo(POINT at);

// Whether the process shows a top-level window of that class, or of that title.
bool ShowsWindowOfClass(pid_t pid, const char16_t* className);
bool ShowsWindowTitled(pid_t pid, const std::u16string& title);

// Which X windows are looked through: every viewable one (under a window
// manager the windows its frames hold), or the root's children only.
enum class XDepth { kAll, kTopLevel };
// The viewable X windows; only the player's windows are on these servers.
std::vector<XPlace> ShownXWindows(XDepth depth = XDepth::kAll);
// The main window on the screen: the largest window shown that does not
// cover the screen (as the display's own window for the desktop does);
// width 0 when none shows.
XPlace MainWindowOnScreen(XDepth depth = XDepth::kAll);
// The viewable X window of that id; width 0 when it is not shown.
XPlace ShownXWindow(unsigned long id);

// A user of region 31's channels who plays the last one at start, with the
// tray option or without.
void WriteStationStartSettings(bool tray);

#ifdef TEST_WINDOW_MANAGER
constexpr bool kManaged = true;
#else
constexpr bool kManaged = false;
#endif

// The player program on the simulated tuner's station, on an X server of
// the suite's own, under the window manager the test program is built with
// (TEST_WINDOW_MANAGER, the _managed programs) or none.
class PlayerOnScreen : public testing::Test {
 protected:
  // What the screen tests wait for after each start: the process shows its
  // main window within `startMs`, and `main` is where it lies once it has
  // settled for `settleMs` (where the desktop put it). One helper, so that
  // every program waits and measures the same way.
  static testing::AssertionResult ShowsMainWindow(const PlayerProcess& player, XPlace& main, int startMs,
                                                  int settleMs);
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  static std::unique_ptr<PlayerProcess> Start(const std::vector<std::string>& arguments = {});
  // The screen, kept as <name>.png in the test's home.
  static void Screenshot(const std::string& name);
  // An X server with a screen of that size (under the same window manager)
  // for what follows; false when it did not come. The one before stays until
  // the program ends, as every server of the suite does.
  static bool UseScreenOfSize(int width, int height);
  static SIZE ScreenSize();

  static XvfbSession* s_x;
  static bool s_managerReady;
};
