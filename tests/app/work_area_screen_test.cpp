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

// A loaded machine starts programs slowly; the waits end as soon as things happen.
constexpr int kStartMs = 60000;
constexpr int kShowMs = 20000;
// What a person leaves between a step and the next.
constexpr int kPauseMs = 700;
constexpr int kPanelHeight = 40;
constexpr int kWorkBottom = kScreenHeight - kPanelHeight;
// Where the window's bottom is dropped: within the gluing distance below the
// panel's edge (and far from the screen's bottom).
constexpr int kDropBelowPanelEdge = 5;
// Where the person takes the window: its picture, from its top-left corner.
constexpr POINT kPictureFromTopLeft{160, 100};

using app_test::WaitFor;

// A user of the region's channels who plays the last one at start.
void WriteStartSettings() {
  RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings");
  HKEY general = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Pelko\\Settings\\general", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &general, nullptr),
            ERROR_SUCCESS);
  const DWORD region = 31, playAtStart = 1;
  RegSetValueExW(general, u"region", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&region), sizeof region);
  RegSetValueExW(general, u"play_at_start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&playAtStart),
                 sizeof playAtStart);
  RegCloseKey(general);
}

// The X window of that id as the screen shows it now; width 0 when it does not show.
XPlace Shown(unsigned long id) {
  for (const XPlace& r : ShownXWindows())
    if (r.id == id) return r;
  return XPlace{};
}

std::string Text(const XPlace& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
         std::to_string(p.height);
}

enum class PanelMade { kBeforeStart, kAfterStart, kWhileFilling };

struct Case {
  PanelMade when;
  const char* name;
  int line;
};
#define ROW(when) Case{PanelMade::when, #when, __LINE__}

class WorkAreaOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_x = new XvfbSession;
    if (!s_x->Start(kScreenWidth, kScreenHeight)) return;
    // For xdotool; this process stays headless (PELKO_DISPLAY).
    setenv("DISPLAY", s_x->Display().c_str(), 1);
    s_managerReady = StartWindowManager(s_x->Display(), TEST_WINDOW_MANAGER);
    LiveEnvironment::Register();
    app_test::WriteInstalledDirectXVersion();
  }
  static void TearDownTestSuite() {
    delete s_x;
    s_x = nullptr;
  }
  void SetUp() override {
    if (s_x->Display().empty()) GTEST_SKIP() << "no X server for the test: " << s_x->Failure();
    if (!s_managerReady) GTEST_SKIP() << "the window manager did not start";
    PelkoTunerSetPresence(true, false);
  }

  static std::unique_ptr<PlayerProcess> Start() {
    return std::make_unique<PlayerProcess>(
        PLAYER_PROGRAM, std::vector<std::string>{},
        std::vector<std::string>{"DISPLAY=" + s_x->Display(), "PELKO_DISPLAY=sdl", "PELKO_AUDIO=null",
                                 std::string("PELKO_TUNER_DIR=") + SAMPLE_BROADCAST});
  }

  static std::unique_ptr<DesktopPanel> MakePanel() {
    auto panel = std::make_unique<DesktopPanel>(s_x->Display(), kScreenWidth, kScreenHeight, kPanelHeight);
    EXPECT_TRUE(WaitFor([] { return PublishedWorkArea(s_x->Display()).height == kWorkBottom; }, kShowMs))
        << "the window manager did not keep the panel's part free";
    return panel;
  }

  static void Screenshot(const std::string& name) {
    WritePng(std::string(std::getenv("HOME")) + "/" + name + ".png",
             CaptureScreen(s_x->Display(), kScreenWidth, kScreenHeight));
  }

  static XvfbSession* s_x;
  static bool s_managerReady;
};

XvfbSession* WorkAreaOnScreen::s_x = nullptr;
bool WorkAreaOnScreen::s_managerReady = false;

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
    WriteStartSettings();
    app_test::ShowChannelWindowAtStart(false);
    std::unique_ptr<DesktopPanel> panel;
    if (c.when == PanelMade::kBeforeStart) panel = MakePanel();
    auto player = Start();
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"Pelko_1Seg"); }, kStartMs))
        << player->Errors();
    XPlace main;
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOnScreen()).width > 0; }, kStartMs));
    // Settled where the desktop put it.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    main = MainWindowOnScreen();
    if (c.when == PanelMade::kAfterStart) panel = MakePanel();

    Xdotool({"key", "ctrl+Return"});
    if (c.when == PanelMade::kWhileFilling) {
      EXPECT_TRUE(WaitFor([&] { return Shown(main.id).height == kScreenHeight; }, kShowMs))
          << "Ctrl+Enter did not fill the screen: " << Text(Shown(main.id));
      panel = MakePanel();
    }
    const bool filled = WaitFor([&] { return Text(Shown(main.id)) == Text(workArea); }, kShowMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));  // the picture drawn at the new size
    Screenshot(prefix + "_filled");
    EXPECT_TRUE(filled) << "the window is " << Text(Shown(main.id)) << ", not the work area " << Text(workArea);

    Xdotool({"key", "ctrl+Return"});
    ASSERT_TRUE(WaitFor([&] { return Text(Shown(main.id)) == Text(main); }, kShowMs))
        << "Ctrl+Enter did not bring the window back to " << Text(main) << ": " << Text(Shown(main.id));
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
      const XPlace now = Shown(main.id);
      return now.y + now.height == kWorkBottom && now.height == main.height;
    }, kShowMs);
    Screenshot(prefix + "_dragged");
    EXPECT_TRUE(glued) << "the window taken at " << Text(main) << " is " << Text(Shown(main.id))
                       << ", not on the panel's edge at " << kWorkBottom;
  }
}
