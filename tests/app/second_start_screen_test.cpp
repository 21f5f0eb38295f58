// The real player program on the simulated tuner's station, shown on an X
// server of the test's own (under openbox in the _managed program): a person
// minimises it by the title bar's button or hides it to the tray, right-clicks
// where the picture was and closes what opened with Escape; or goes to another
// program whose window covers the picture. The window never vanishes for
// good: a second start of the program shows it again, mapped and in front of
// every window, with the keyboard, as it was. With another program holding
// the keyboard, each act of a person on the player (a click on the picture or
// the title bar, the tray icon's restore, a second start) gives it the
// keyboard; a window of it going (the options closed by the desktop, the
// window hidden by the icon) leaves the other program's keyboard alone.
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

class SecondStartOnScreen : public PlayerOnScreen {
 protected:
  // The player on the station, with its tray icon or without, its main
  // window shown at `main`.
  static testing::AssertionResult StartShown(bool tray, std::unique_ptr<PlayerProcess>& player, XPlace& main) {
    WriteStationStartSettings(tray);
    app_test::ShowChannelWindowAtStart(false);
    player = Start();
    return ShowsMainWindow(*player, main, kStartMs, kPauseMs);
  }
};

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
    std::unique_ptr<PlayerProcess> player;
    XPlace main;
    ASSERT_TRUE(StartShown(c.how == Leave::HiddenToTray, player, main));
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

namespace {

// What a person does to go back to the player from another program that
// holds the keyboard.
enum class Act { ClickOnPicture, ClickOnTitleBar, RestoreFromTray, SecondStart };

struct ActCase {
  Act act;
  const char* name;
  int line;
};
#define ACT_ROW(act, name) ActCase{act, name, __LINE__}

// The tray icon's own window when the desktop hosts no notification area:
// this many pixels square, at the work area's bottom-right corner.
constexpr int kTrayIconSize = 24;

// The tray icon's window on the screen; width 0 when it is not shown.
XPlace TrayIconOnScreen() {
  for (const XPlace& r : ShownXWindows())
    if (r.width == kTrayIconSize && r.height == kTrayIconSize) return r;
  return XPlace{};
}

// Another program's window at the screen's top corner farther from the main
// window: away from it and from the tray icon's window.
std::unique_ptr<OtherProgramWindow> OtherProgramAwayFrom(const std::string& display, const XPlace& main) {
  const bool left = main.x + main.width / 2 > kScreenWidth / 2;
  return std::make_unique<OtherProgramWindow>(display, "another program", left ? 0 : kScreenWidth - kOtherProgramSize,
                                              0, kOtherProgramSize, kOtherProgramSize);
}

}  // namespace

// Another program holds the keyboard; the person clicks the picture or the
// title bar, brings the window back from the tray with the icon, or starts
// the program again. The main window then holds the keyboard at X, and F8,
// typed as a person would then, shows the docked channel window.
TEST_F(SecondStartOnScreen, APersonsActGivesThePlayerTheKeyboardFromAnotherProgram) {
  const ActCase cases[] = {
      ACT_ROW(Act::ClickOnPicture, "click_on_picture"),
      ACT_ROW(Act::ClickOnTitleBar, "click_on_title_bar"),
      ACT_ROW(Act::RestoreFromTray, "restore_from_tray"),
      ACT_ROW(Act::SecondStart, "second_start"),
  };
  for (const ActCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    std::unique_ptr<PlayerProcess> player;
    XPlace main;
    ASSERT_TRUE(StartShown(c.act == Act::RestoreFromTray, player, main));
    const std::string prefix = std::string(kManaged ? "managed_" : "plain_") + c.name;
    XPlace icon;
    if (c.act == Act::RestoreFromTray) {
      ASSERT_TRUE(WaitFor([&] { return (icon = TrayIconOnScreen()).width > 0; }, kShowMs)) << "no tray icon shows";
      PointerTo(icon.FromTopLeft(POINT{kTrayIconSize / 2, kTrayIconSize / 2}));
      Xdotool({"click", "1"});
      EXPECT_TRUE(WaitFor([&] { return !Viewable(main.id); }, kShowMs)) << "the icon did not hide the window";
    }
    auto other = OtherProgramAwayFrom(s_x->Display(), main);
    ASSERT_TRUE(other->ShownWithKeyboard()) << "the other program's window did not come with the keyboard";
    // The player has seen the keyboard go and lets it be.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    EXPECT_EQ(FocusedTitle(s_x->Display()), "another program");
    Screenshot(prefix + "_before");

    switch (c.act) {
      case Act::ClickOnPicture:
        PointerTo(main.FromTopLeft(kPictureFromTopLeft));
        Xdotool({"click", "1"});
        break;
      case Act::ClickOnTitleBar:
        PointerTo(POINT{main.x + main.width / 2, main.y + kMinimiseButtonFromTopRight.y});
        Xdotool({"click", "1"});
        break;
      case Act::RestoreFromTray:
        PointerTo(icon.FromTopLeft(POINT{kTrayIconSize / 2, kTrayIconSize / 2}));
        Xdotool({"click", "1"});
        break;
      case Act::SecondStart: {
        auto second = Start();
        int status = 0;
        EXPECT_TRUE(second->EndedWithin(kEndMs, status)) << "the second start ends by itself";
        break;
      }
    }
    XPlace back;
    EXPECT_TRUE(WaitFor([&] { return (back = MainWindowOnScreen()).width == main.width; }, kShowMs))
        << "the main window is not shown as it was: " << Text(back) << ", not " << Text(main);
    const std::string title = MainWindowTitle(player->Pid());
    EXPECT_TRUE(WaitFor([&] { return FocusedTitle(s_x->Display()) == title; }, kShowMs))
        << "the keyboard is with \"" << FocusedTitle(s_x->Display()) << "\", not with \"" << title << "\"";
    Screenshot(prefix + "_after");
    Xdotool({"key", "F8"});
    EXPECT_TRUE(WaitFor([&] { return MainWindowOnScreen().width > back.width; }, kShowMs))
        << "F8 did not show the channel window";
    Screenshot(prefix + "_f8");
    EXPECT_TRUE(player->Running());
  }
}

namespace {

// What the player does by itself, or a person asks of it without coming
// back to it, while another program holds the keyboard.
enum class Change { OptionsClosedByTheDesktop, HiddenByTheTrayIcon };

struct ChangeCase {
  Change change;
  const char* name;
  int line;
};
#define CHANGE_ROW(change, name) ChangeCase{change, name, __LINE__}

}  // namespace

// The options open, or the window shown with its tray icon; another program
// takes the keyboard; the options then close at the desktop's request, or a
// click on the icon hides the window. The other program keeps the keyboard.
TEST_F(SecondStartOnScreen, AWindowOfThePlayerGoingLeavesAnotherProgramsKeyboard) {
  const ChangeCase cases[] = {
      CHANGE_ROW(Change::OptionsClosedByTheDesktop, "options_closed_by_the_desktop"),
      CHANGE_ROW(Change::HiddenByTheTrayIcon, "hidden_by_the_tray_icon"),
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    std::unique_ptr<PlayerProcess> player;
    XPlace main;
    ASSERT_TRUE(StartShown(c.change == Change::HiddenByTheTrayIcon, player, main));
    const std::string prefix = std::string(kManaged ? "managed_" : "plain_") + c.name;
    const std::string title = MainWindowTitle(player->Pid());
    ASSERT_TRUE(WaitFor([&] { return FocusedTitle(s_x->Display()) == title; }, kShowMs))
        << "the player did not start with the keyboard";
    std::string options;
    unsigned long optionsWindow = 0;
    if (c.change == Change::OptionsClosedByTheDesktop) {
      Xdotool({"key", "F2"});
      ASSERT_TRUE(WaitFor([&] {
        for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
          if (w.pid == player->Pid() && w.className == u"OptionWindow_Pelko") options = PelkoUtf16ToUtf8(w.title);
        return !options.empty() && FocusedTitle(s_x->Display()) == options;
      }, kShowMs)) << "F2 did not open the options with the keyboard";
      optionsWindow = std::strtoul(RunTool({"xdotool", "getwindowfocus"}).out.c_str(), nullptr, 10);
    }
    XPlace icon;
    if (c.change == Change::HiddenByTheTrayIcon)
      ASSERT_TRUE(WaitFor([&] { return (icon = TrayIconOnScreen()).width > 0; }, kShowMs)) << "no tray icon shows";
    auto other = OtherProgramAwayFrom(s_x->Display(), main);
    ASSERT_TRUE(other->ShownWithKeyboard()) << "the other program's window did not come with the keyboard";
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    Screenshot(prefix + "_before");

    switch (c.change) {
      case Change::OptionsClosedByTheDesktop:
        EXPECT_TRUE(AskToCloseWindow(s_x->Display(), optionsWindow));
        EXPECT_TRUE(WaitFor([&] { return !ShowsWindowOfClass(player->Pid(), u"OptionWindow_Pelko"); }, kShowMs))
            << "the options did not close";
        break;
      case Change::HiddenByTheTrayIcon:
        PointerTo(icon.FromTopLeft(POINT{kTrayIconSize / 2, kTrayIconSize / 2}));
        Xdotool({"click", "1"});
        EXPECT_TRUE(WaitFor([&] { return !Viewable(main.id); }, kShowMs)) << "the icon did not hide the window";
        break;
    }
    // The player has settled what the change left.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    Screenshot(prefix + "_after");
    EXPECT_EQ(FocusedTitle(s_x->Display()), "another program");
    EXPECT_TRUE(player->Running());
  }
}
