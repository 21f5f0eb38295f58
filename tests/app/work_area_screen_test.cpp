// The real player program under a window manager (openbox) with a panel of
// another program that keeps the bottom of the screen: made before the player
// starts, after it, or while its window fills the work area. Ctrl+Enter fills
// what the panel leaves free, and a drag by the picture towards the panel
// glues the window to the panel's edge, its control bar above the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/tuner_control.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "screen_capture.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

constexpr int kPanelHeight = 40;
constexpr int kWorkBottom = kScreenHeight - kPanelHeight;
// Where the window's bottom is dropped: within the gluing distance below the
// panel's edge (and far from the screen's bottom).
constexpr int kDropBelowPanelEdge = 5;

using app_test::WaitFor;

enum class PanelMade { kBeforeStart, kAfterStart, kWhileFilling };

struct Case {
  PanelMade when;
  const char* name;
  int line;
};
#define ROW(when) Case{PanelMade::when, #when, __LINE__}

class WorkAreaOnScreen : public PlayerOnScreen {
 protected:
  static std::unique_ptr<DesktopPanel> MakePanel() {
    auto panel = std::make_unique<DesktopPanel>(s_x->Display(), kScreenWidth, kScreenHeight, kPanelHeight);
    EXPECT_TRUE(WaitFor([] { return PublishedWorkArea(s_x->Display()).height == kWorkBottom; }, kShowMs))
        << "the window manager did not keep the panel's part free";
    return panel;
  }
};

}  // namespace

TEST_F(WorkAreaOnScreen, CtrlEnterFillsWhatThePanelLeavesAndADragGluesToItsEdge) {
  const Case cases[] = {
      ROW(kBeforeStart),
      ROW(kAfterStart),
      ROW(kWhileFilling),
  };
  const XPlace workArea{0, 0, 0, kScreenWidth, kWorkBottom};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    const std::string prefix = std::string("work_area_") + c.name;
    WriteStationStartSettings(false);
    app_test::ShowChannelWindowAtStart(false);
    std::unique_ptr<DesktopPanel> panel;
    if (c.when == PanelMade::kBeforeStart) panel = MakePanel();
    auto player = Start();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    if (c.when == PanelMade::kAfterStart) panel = MakePanel();

    Xdotool({"key", "ctrl+Return"});
    if (c.when == PanelMade::kWhileFilling) {
      EXPECT_TRUE(WaitFor([&] { return ShownXWindow(main.id).height == kScreenHeight; }, kShowMs))
          << "Ctrl+Enter did not fill the screen: " << Text(ShownXWindow(main.id));
      panel = MakePanel();
    }
    const bool filled = WaitFor([&] { return Text(ShownXWindow(main.id)) == Text(workArea); }, kShowMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));  // the picture drawn at the new size
    Screenshot(prefix + "_filled");
    EXPECT_TRUE(filled) << "the window is " << Text(ShownXWindow(main.id)) << ", not the work area " << Text(workArea);

    Xdotool({"key", "ctrl+Return"});
    ASSERT_TRUE(WaitFor([&] { return Text(ShownXWindow(main.id)) == Text(main); }, kShowMs))
        << "Ctrl+Enter did not bring the window back to " << Text(main) << ": " << Text(ShownXWindow(main.id));
    // Taken by the picture and dropped with its bottom a little over the panel.
    const POINT from = main.FromTopLeft(kPictureFromTopLeft);
    const int dropTop = kWorkBottom + kDropBelowPanelEdge - main.height;
    PointerTo(from);
    Xdotool({"mousedown", "1"});
    PointerTo(POINT{from.x, from.y + 10});
    PointerTo(POINT{from.x, (from.y + dropTop + kPictureFromTopLeft.y) / 2});
    PointerTo(POINT{from.x, dropTop + kPictureFromTopLeft.y});
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    Xdotool({"mouseup", "1"});
    const bool glued = WaitFor([&] {
      const XPlace now = ShownXWindow(main.id);
      return now.y + now.height == kWorkBottom && now.height == main.height;
    }, kShowMs);
    Screenshot(prefix + "_dragged");
    EXPECT_TRUE(glued) << "the window taken at " << Text(main) << " is " << Text(ShownXWindow(main.id))
                       << ", not on the panel's edge at " << kWorkBottom;
  }
}
