// The real player program on the simulated tuner's station, shown on an X
// server of the test's own (under openbox in the _managed program): a person
// minimises it by the title bar's button or hides it to the tray, right-clicks
// where the picture was and closes what opened with Escape; or goes to another
// program whose window covers the picture. The window never vanishes for
// good: a second start of the program shows it again, mapped and in front of
// every window, with the keyboard, as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/unicode.h"
#include "device/tuner_control.h"
#include "engine_test_support.h"
#include "first_start_support.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "screen_capture.h"
#include "user/window.h"
#include "user/window_directory.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

// The title bar's button, from the main window's top-right corner.
constexpr POINT kMinimiseButtonFromTopRight{62, 12};

using app_test::WaitFor;

// The title the process's main window has now.
std::string MainWindowTitle(pid_t pid) {
  for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
    if (w.pid == pid && w.className == u"Pelko_1Seg") return PelkoUtf16ToUtf8(w.title);
  return "";
}

bool Viewable(unsigned long id) {
  for (const XPlace& r : ShownXWindows())
    if (r.id == id) return true;
  return false;
}

class SecondStartOnScreen : public PlayerOnScreen {};

// How the person leaves the player before the second start.
enum class Leave { Minimised, HiddenToTray, ForAnotherProgram };

struct Case {
  Leave how;
  const char* name;
  int line;
};
#define ROW(how, name) Case{how, name, __LINE__}

// The other program's window: over the picture, smaller than the player's.
constexpr int kOtherProgramSize = 240;

}  // namespace

// The title bar's button, a right click where the picture was and Escape; or
// another program's window over the picture, holding the keyboard. Then a
// second start answers and ends, and the main window is back where it was,
// viewable, the window seen at its picture and the one with the keyboard.
TEST_F(SecondStartOnScreen, ShowsTheWindowAfterAMinimiseAndAMenu) {
  const Case cases[] = {
      ROW(Leave::Minimised, "minimised"),
      ROW(Leave::HiddenToTray, "hidden_to_tray"),
      ROW(Leave::ForAnotherProgram, "behind_another_program"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    WriteStationStartSettings(c.how == Leave::HiddenToTray);
    app_test::ShowChannelWindowAtStart(false);
    auto player = Start();
    XPlace main;
    ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
    const std::string prefix = std::string(kManaged ? "managed_" : "plain_") + c.name;
    const POINT picture = main.FromTopLeft(kPictureFromTopLeft);

    std::unique_ptr<OtherProgramWindow> other;
    if (c.how == Leave::ForAnotherProgram) {
      other = std::make_unique<OtherProgramWindow>(s_x->Display(), "another program", picture.x - kOtherProgramSize / 2,
                                                   picture.y - kOtherProgramSize / 2, kOtherProgramSize,
                                                   kOtherProgramSize);
      ASSERT_TRUE(other->ShownWithKeyboard()) << "the other program's window did not come with the keyboard";
      EXPECT_TRUE(WaitFor([&] { return ShownAt(s_x->Display(), picture.x, picture.y, other->Id()); }, kShowMs))
          << "the other program's window is not over the picture";
      // The player has seen the keyboard go and lets it be.
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      EXPECT_EQ(FocusedTitle(s_x->Display()), "another program");
      Screenshot(prefix + "_before_second_start");
    } else {
      PointerTo(main.FromTopRight(kMinimiseButtonFromTopRight));
      Xdotool({"click", "1"});
      // A desktop that can minimise or a tray icon takes the window away;
      // without a window manager a minimised window stays on the screen.
      const bool goes = kManaged || c.how == Leave::HiddenToTray;
      if (goes) {
        EXPECT_TRUE(WaitFor([&] { return !Viewable(main.id); }, kShowMs)) << "the button did not take the window away";
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      }
      Screenshot(prefix + "_after_button");

      PointerTo(picture);
      Xdotool({"click", "3"});
      if (!goes) {
        EXPECT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"#32768"); }, kShowMs))
            << "the picture's menu did not open";
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      }
      Screenshot(prefix + "_menu");
      Xdotool({"key", "Escape"});
      EXPECT_TRUE(WaitFor([&] { return !ShowsWindowOfClass(player->Pid(), u"#32768"); }, kShowMs));
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      if (!goes) {
        EXPECT_TRUE(Viewable(main.id)) << "the window vanished under its menu";
      }
    }

    auto second = Start();
    int status = 0;
    EXPECT_TRUE(second->EndedWithin(kEndMs, status)) << "the second start ends by itself";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << second->Errors();
    XPlace back;
    const bool shown = WaitFor([&] {
      back = MainWindowOnScreen();
      return back.width == main.width && back.height == main.height && ShownAt(s_x->Display(), picture.x, picture.y, back.id);
    }, kShowMs);
    Screenshot(prefix + "_after_second_start");
    EXPECT_TRUE(shown) << "the second start did not show the main window: " << back.width << "x" << back.height
                       << " at " << back.x << "," << back.y;
    EXPECT_EQ(back.x, main.x);
    EXPECT_EQ(back.y, main.y);
    const std::string title = MainWindowTitle(player->Pid());
    EXPECT_TRUE(WaitFor([&] { return FocusedTitle(s_x->Display()) == title; }, kShowMs))
        << "the keyboard is with \"" << FocusedTitle(s_x->Display()) << "\", not with \"" << title << "\"";
    EXPECT_TRUE(player->Running());
    // Shown whole: its menu opens on the picture again.
    PointerTo(picture);
    Xdotool({"click", "3"});
    EXPECT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"#32768"); }, kShowMs))
        << "the window came back without taking clicks";
    Xdotool({"key", "Escape"});
  }
}
