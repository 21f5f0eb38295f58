// The real player program on the simulated tuner's station, shown on an X
// server of the test's own that has no window manager when the player
// starts. Then one starts (openbox), is replaced (openbox --replace) and
// ends (openbox --exit), as a session that starts its manager late, or
// restarts or replaces it, does. After each change the player lives on
// through what a person does next, and the window in front has the keyboard.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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
#include "screen_capture.h"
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

namespace {

// The shown X window with that title, the largest or the smallest of them,
// at its own place on the screen (xdotool's place of a window in a frame
// counts the frame twice); width 0 when none shows.
XPlace ShownTitled(const std::string& display, const std::string& title, bool largest) {
  XPlace found;
  for (const XPlace& r : ShownXWindows()) {
    std::string name = RunTool({"xdotool", "getwindowname", std::to_string(r.id)}).out;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (name != title) continue;
    if (found.width == 0 || (r.width * r.height > found.width * found.height) == largest) found = r;
  }
  const std::vector<int> rect = found.width > 0 ? ScreenRectOf(display, found.id) : std::vector<int>{};
  if (rect.size() != 4) return XPlace{};
  return XPlace{found.id, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]};
}

// The pixels of a band around the window (a title bar's height above it, a
// border's width on the other sides, within the screen) that differ between
// two pictures of the screen: a frame drawn around the window since.
int ChangedAround(const ScreenPicture& before, const ScreenPicture& after, const XPlace& window) {
  constexpr int kTitleBand = 24, kBorderBand = 3;
  int changed = 0;
  for (int y = std::max(0, window.y - kTitleBand); y < std::min(after.height, window.y + window.height + kBorderBand);
       ++y)
    for (int x = std::max(0, window.x - kBorderBand); x < std::min(after.width, window.x + window.width + kBorderBand);
         ++x) {
      const bool inside = x >= window.x && x < window.x + window.width && y >= window.y && y < window.y + window.height;
      if (!inside && before.At(x, y) != after.At(x, y)) ++changed;
    }
  return changed;
}

// A window of the player that shows before the desktop takes it and draws
// its own frame, and a click a person makes on what it draws there.
struct OwnFramed {
  const char* name;
  bool largest;  // of the player's windows with the main window's title
  POINT (*clickAt)(const XPlace& shown);
  const char* button;
  const char16_t* menuClass;  // of the menu the click opens; null: it opens a dialog
  int line;
};
#define FRAMED_ROW(name, largest, clickAt, button, menuClass) \
  OwnFramed{name, largest, clickAt, button, menuClass, __LINE__}

POINT OptionsButton(const XPlace& main) { return main.FromBottomRight(kOptionsButtonFromBottomRight); }
POINT Middle(const XPlace& shown) { return POINT{shown.x + shown.width / 2, shown.y + shown.height / 2}; }

// The main window's OPT opens the options; the tray icon's window (no tray
// host here, and it bears the main window's title) opens its menu on a
// right click.
const OwnFramed kOwnFramed[] = {
    FRAMED_ROW("the main window", true, OptionsButton, "1", nullptr),
    FRAMED_ROW("the tray icon", false, Middle, "3", u"#32768"),
};

class OwnFramesOnScreen : public ManagerChangesOnScreen {
 protected:
  // The player with the tray icon on, on a server no manager ran on yet: the
  // names a manager gave the server (atoms) stay after the manager ends, and
  // the player would find them there. Its title and each row's window.
  std::unique_ptr<PlayerProcess> StartOnFreshServer(std::string& title, std::vector<XPlace>& shown) {
    if (!UseScreenOfSize(kScreenWidth, kScreenHeight)) {
      ADD_FAILURE() << s_x->Failure();
      return nullptr;
    }
    WriteStationStartSettings(true);
    app_test::ShowChannelWindowAtStart(true);
    auto player = Start();
    XPlace main;
    if (!ShowsMainWindow(*player, main, kStartMs, kPauseMs)) {
      ADD_FAILURE() << "no main window: " << player->Errors();
      return nullptr;
    }
    title = TitleOfClass(player->Pid(), u"Pelko_1Seg");
    for (const OwnFramed& row : kOwnFramed) {
      shown.push_back(ShownTitled(s_x->Display(), title, row.largest));
      if (shown.back().width == 0) ADD_FAILURE() << row.name << " is not shown";
    }
    return player;
  }

  // A click on what the row's window draws at `shown` opens what it opens
  // there, and Escape closes it. A dialog comes with the keyboard, and in
  // front unless `frontIsAnothers`: a frame of a program that is no window
  // manager stacks what it holds itself, over the dialogs of the window in it.
  static void ClickWhereDrawn(PlayerProcess& player, const std::string& title, const OwnFramed& row,
                              const XPlace& shown, bool frontIsAnothers = false) {
    PointerTo(row.clickAt(shown));
    Xdotool({"click", row.button});
    std::string dialog;
    if (row.menuClass == nullptr) {
      std::string wrong;
      if (!frontIsAnothers)
        wrong = DialogInFrontWithKeyboard(title, dialog);
      else if (!WaitFor([&] { return !(dialog = FocusedTitle(s_x->Display())).empty() && dialog != title; }, kShowMs))
        wrong = "the keyboard stayed on \"" + FocusedTitle(s_x->Display()) + "\"";
      if (!wrong.empty()) Screenshot("clicked_where_drawn_no_dialog");
      ASSERT_EQ(wrong, "") << "a click on " << row.name << " where it is drawn opened no dialog";
    } else {
      ASSERT_TRUE(WaitFor([&] { return ShowsWindowOfClass(player.Pid(), row.menuClass); }, kShowMs))
          << "a click on " << row.name << " where it is drawn opened no menu";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(WaitFor([&] {
      return row.menuClass == nullptr ? ShownTitled(dialog).width == 0 : !ShowsWindowOfClass(player.Pid(), row.menuClass);
    }, kShowMs)) << "Escape left what the click opened";
  }
};

}  // namespace

// A manager that starts after the player leaves the windows it finds as the
// player drew them: no frame of its own around them, each where it was; and
// a click on what they show acts there.
TEST_F(OwnFramesOnScreen, AManagerThatStartsLateLeavesThemUnframedAndClickedWhereTheyAreDrawn) {
  std::string title;
  std::vector<XPlace> before;
  auto player = StartOnFreshServer(title, before);
  ASSERT_TRUE(player);
  const ScreenPicture unmanaged = CaptureScreen(s_x->Display(), ScreenSize().cx, ScreenSize().cy);
  ASSERT_TRUE(StartWindowManager(s_x->Display(), "openbox"));
  std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  ASSERT_TRUE(player->Running()) << "the player ended as the manager started: " << player->Errors();
  const ScreenPicture managed = CaptureScreen(s_x->Display(), ScreenSize().cx, ScreenSize().cy);
  Screenshot("late_manager_frames");
  for (size_t i = 0; i < std::size(kOwnFramed); ++i) {
    const OwnFramed& row = kOwnFramed[i];
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.name);
    const XPlace shown = ShownTitled(s_x->Display(), title, row.largest);
    ASSERT_GT(shown.width, 0) << row.name << " went";
    EXPECT_EQ(Text(shown), Text(before[i])) << row.name << " moved as the manager took it";
    EXPECT_EQ(ChangedAround(unmanaged, managed, before[i]), 0) << "the manager drew a frame around " << row.name;
    ClickWhereDrawn(*player, title, row, shown);
  }
  ASSERT_TRUE(player->Running()) << player->Errors();
  EXPECT_TRUE(EndWindowManager(s_x->Display(), false));
}

// A desktop that takes the windows into frames of its own elsewhere on the
// screen, as a manager that frames every window does, tells them so by the
// reparent alone. A click on what they show acts where they are drawn, in
// the frame and again once the frame lets them go.
TEST_F(OwnFramesOnScreen, AWindowTakenIntoAFrameIsClickedWhereItIsDrawn) {
  std::string title;
  std::vector<XPlace> before;
  auto player = StartOnFreshServer(title, before);
  ASSERT_TRUE(player);
  constexpr int kFrameAway = 40, kFrameLeft = 1, kFrameTop = 20;  // a frame's border and title bar
  for (size_t i = 0; i < std::size(kOwnFramed); ++i) {
    const OwnFramed& row = kOwnFramed[i];
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.name);
    {
      FrameOfAnotherProgram frame(s_x->Display(), before[i].id, before[i].x - kFrameAway, before[i].y - kFrameAway,
                                  kFrameLeft, kFrameTop);
      XPlace shown;
      ASSERT_TRUE(WaitFor([&] {
        shown = ShownTitled(s_x->Display(), title, row.largest);
        return shown.x == before[i].x - kFrameAway + kFrameLeft && shown.y == before[i].y - kFrameAway + kFrameTop;
      }, kShowMs)) << row.name << " is not in the frame: " << Text(shown);
      std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
      Screenshot(std::string("framed_by_another_program_") + (row.largest ? "main" : "icon"));
      ClickWhereDrawn(*player, title, row, shown, true);
    }
    XPlace back;
    ASSERT_TRUE(WaitFor([&] { return (back = ShownTitled(s_x->Display(), title, row.largest)).width > 0; }, kShowMs))
        << row.name << " did not come back from the frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    ClickWhereDrawn(*player, title, row, back);
  }
  ASSERT_TRUE(player->Running()) << player->Errors();
}
