// What the tests that run the real player program (PlayerProcess) on an X
// server of their own share: the screen's size, the pointer and keys by
// xdotool, the player's windows as its process publishes them and as the X
// server shows them.
#pragma once

#include <windows.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// An X window's id and place on the screen, and points in it.
struct XPlace {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  POINT FromTopLeft(POINT offset) const { return POINT{x + offset.x, y + offset.y}; }
  POINT FromTopRight(POINT offset) const { return POINT{x + width - offset.x, y + offset.y}; }
  POINT FromBottomRight(POINT offset) const { return POINT{x + width - offset.x, y + height - offset.y}; }
};

void Xdotool(const std::vector<std::string>& args);
void PointerTo(POINT at);

// Whether the process shows a top-level window of that class.
bool ShowsWindowOfClass(pid_t pid, const char16_t* className);

// Which X windows are looked through: every viewable one (under a window
// manager the windows its frames hold), or the root's children only.
enum class XDepth { kAll, kTopLevel };
// The viewable X windows; only the player's windows are on these servers.
std::vector<XPlace> ShownXWindows(XDepth depth = XDepth::kAll);
// The main window on the screen: the largest window shown that does not
// cover the screen (as the display's own window for the desktop does);
// width 0 when none shows.
XPlace MainWindowOnScreen(XDepth depth = XDepth::kAll);

class PlayerProcess;
class XvfbSession;

// The fixture of a test that runs the real player program on an X server of
// its own, under the window manager TEST_WINDOW_MANAGER names in the
// programs built with one: the filter servers and the tuner for the suite,
// the player's environment, and screenshots kept in the test's home.
class PlayerOnScreenTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static bool Managed();
  // The player program started with the arguments on the test's X server.
  static std::unique_ptr<PlayerProcess> StartPlayer(const std::vector<std::string>& arguments = {});
  // The screen as <name>.png in the test's home.
  static void Screenshot(const std::string& name);

  static XvfbSession* s_x;
  static bool s_managerReady;
};
