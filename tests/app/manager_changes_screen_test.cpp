// The real player program on the simulated tuner's station, shown on an X
// server of the test's own that has no window manager when the player
// starts. Then one starts (openbox), is replaced (openbox --replace) and
// ends (openbox --exit), as a session that starts its manager late, or
// restarts or replaces it, does. After each change the player lives on
// through what a person does next, and the window in front has the keyboard.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/unicode.h"
#include "first_start_support.h"
#include "paths/pathmap.h"
#include "player_process.h"
#include "process_screen_support.h"
#include "user/window_directory.h"
#include "x_probe.h"
#include "xvfb_session.h"

namespace {

using app_test::WaitFor;

// The title of the process's top-level window of that class; empty when it
// shows none.
std::string TitleOfClass(pid_t pid, const char16_t* className) {
  for (const PelkoPublishedWindow& w : PelkoReadOtherProcessesWindows())
    if (w.pid == pid && w.className == className) return PelkoUtf16ToUtf8(w.title);
  return "";
}

// The viewable X window with that title; width 0 when none shows.
XPlace ShownTitled(const std::string& title) {
  for (const XPlace& r : ShownXWindows()) {
    std::string name = RunTool({"xdotool", "getwindowname", std::to_string(r.id)}).out;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == title) return r;
  }
  return XPlace{};
}

// An iEPG file that holds one line of plain text, in the test's home; its
// path in the player's form. A second start hands it over and the running
// player says in a box that it cannot read it.
std::string BadIepgFile() {
  const std::string path = std::string(std::getenv("HOME")) + "/bad.tvpi";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "just a line of text\n";
  return PelkoUtf16ToUtf8(PelkoFromNativePath(path));
}

enum class Change { kStarts, kReplaced, kEnds };

struct Case {
  Change change;
  const char* name;
  int line;
};
#define ROW(change) Case{Change::change, #change, __LINE__}

class ManagerChangesOnScreen : public PlayerOnScreen {
 protected:
  // Whether the window titled so is in front (the screen shows it at its
  // middle) and has the desktop's keyboard; what is wrong, else.
  static std::string InFrontWithKeyboard(const std::string& title) {
    XPlace shown;
    const bool front = WaitFor([&] {
      shown = ShownTitled(title);
      return shown.width > 0 &&
             ShownAt(s_x->Display(), shown.x + shown.width / 2, shown.y + shown.height / 2, shown.id);
    }, kShowMs);
    if (!front) return "\"" + title + "\" is not in front";
    if (!WaitFor([&] { return FocusedTitle(s_x->Display()) == title; }, kShowMs))
      return "the keyboard is on \"" + FocusedTitle(s_x->Display()) + "\", not on \"" + title + "\"";
    return "";
  }

  // The same for the dialog the player opened over its main window: the
  // keyboard leaves the main window for it.
  static std::string DialogInFrontWithKeyboard(const std::string& main, std::string& title) {
    if (!WaitFor([&] { return !(title = FocusedTitle(s_x->Display())).empty() && title != main; }, kShowMs))
      return "the keyboard stayed on \"" + FocusedTitle(s_x->Display()) + "\"";
    return InFrontWithKeyboard(title);
  }

  // Opens a dialog of the player with `keys`; it comes in front with the
  // keyboard, and Escape gives the keyboard back to the main window.
  static void OpenAndClose(PlayerProcess& player, const std::string& keys, const std::string& main,
                           const std::string& shot) {
    SCOPED_TRACE(keys);
    Xdotool({"key", keys});
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player.Pid(), u"#32770"); }, kShowMs))
        << keys << " opened nothing: " << player.Errors();
    std::string dialog;
    EXPECT_EQ(DialogInFrontWithKeyboard(main, dialog), "");
    Screenshot(shot);
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(dialog).width == 0; }, kShowMs)) << "Escape left it";
    EXPECT_EQ(InFrontWithKeyboard(main), "");
  }
};

}  // namespace

// After each change: F2's option sheet and Ctrl+O's open-file dialog come
// in front with the keyboard and Escape closes them; Alt+Enter twice goes to
// full screen and back; F8 hides the channel window; the box of a bad iEPG
// file a second start hands over comes in front and takes Return; a plain
// second start ends by itself. The main window then has the keyboard each
// time, and the player runs to the end.
TEST_F(ManagerChangesOnScreen, ThePlayerLivesOnAndTheWindowInFrontHasTheKeyboard) {
  WriteStationStartSettings(false);
  app_test::ShowChannelWindowAtStart(true);
  auto player = Start();
  XPlace main;
  ASSERT_TRUE(ShowsMainWindow(*player, main, kStartMs, kPauseMs));
  const std::string iepg = BadIepgFile();
  const Case cases[] = {ROW(kStarts), ROW(kReplaced), ROW(kEnds)};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    const std::string prefix = std::string("manager_") + c.name;
    switch (c.change) {
      case Change::kStarts: ASSERT_TRUE(StartWindowManager(s_x->Display(), "openbox")); break;
      case Change::kReplaced: ASSERT_TRUE(StartWindowManager(s_x->Display(), "openbox --replace")); break;
      case Change::kEnds: ASSERT_TRUE(EndWindowManager(s_x->Display(), false)); break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    ASSERT_TRUE(player->Running()) << "the player ended as the manager changed: " << player->Errors();
    Screenshot(prefix + "_changed");
    const std::string title = TitleOfClass(player->Pid(), u"Pelko_1Seg");
    // What the desktop did with the keyboard is its own; a click gives it back.
    PointerTo(ShownTitled(title).FromTopLeft(kPictureFromTopLeft));
    Xdotool({"click", "1"});
    EXPECT_EQ(InFrontWithKeyboard(title), "");

    OpenAndClose(*player, "F2", title, prefix + "_options");
    OpenAndClose(*player, "ctrl+o", title, prefix + "_open_file");
    ASSERT_TRUE(player->Running()) << player->Errors();

    const int width = ShownTitled(title).width;
    Xdotool({"key", "alt+Return"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(title).width == ScreenSize().cx; }, kShowMs)) << "no full screen";
    EXPECT_EQ(InFrontWithKeyboard(title), "");
    Screenshot(prefix + "_full_screen");
    Xdotool({"key", "alt+Return"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(title).width == width; }, kShowMs)) << "not back from full screen";
    EXPECT_EQ(InFrontWithKeyboard(title), "");
    Xdotool({"key", "F8"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(title).width < width; }, kShowMs)) << "F8 hid nothing";
    EXPECT_EQ(InFrontWithKeyboard(title), "");
    Xdotool({"key", "F8"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(title).width == width; }, kShowMs)) << "F8 showed nothing";
    ASSERT_TRUE(player->Running()) << player->Errors();

    {
      auto handing = Start({"/iEPG", iepg});
      int status = 0;
      EXPECT_TRUE(handing->EndedWithin(kEndMs, status)) << "the second start with the file did not end";
    }
    ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player->Pid(), u"#32770"); }, kShowMs))
        << "the bad iEPG file brought no box";
    std::string box;
    EXPECT_EQ(DialogInFrontWithKeyboard(title, box), "");
    Screenshot(prefix + "_box");
    Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return ShownTitled(box).width == 0; }, kShowMs)) << "Return did not answer the box";
    EXPECT_EQ(InFrontWithKeyboard(title), "");

    auto second = Start();
    int status = 0;
    EXPECT_TRUE(second->EndedWithin(kEndMs, status)) << "the second start did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << second->Errors();
    EXPECT_EQ(InFrontWithKeyboard(title), "");
    ASSERT_TRUE(player->Running()) << player->Errors();
  }
}
